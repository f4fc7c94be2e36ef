#include "app/people/me/lookup_budget.h"

#include <algorithm>
#include <exception>

namespace me {

LookupBudget& LookupBudget::instance() {
  static LookupBudget* budget = new LookupBudget();
  return *budget;
}

int LookupBudget::devices() const {
  if (!devicesOf) return 1;
  try {
    const auto place = devicesOf();
    if (!place || place->second < 1) return 1;
    return place->second;
  } catch (const std::exception&) {
    return 1;
  }
}

int LookupBudget::perDevice() const {
  return std::max(kPerAccount / devices(), 2);
}

int LookupBudget::forRequests() const {
  const int share = perDevice();
  return share - std::max(share / 3, 1);
}

void LookupBudget::tidy(std::int64_t now) {
  std::erase_if(taken_, [now](std::int64_t t) { return now - t >= kWindow || t > now; });
  if (now < refusedAt_) refusedAt_ = now;
}

std::optional<std::int64_t> LookupBudget::refusedUntilAt(std::int64_t now) const {
  if (refusedAt_ > 0 && now < refusedAt_ + kWindow) return refusedAt_ + kWindow;
  return std::nullopt;
}

std::int64_t LookupBudget::nextFree(bool forWatch) {
  const std::int64_t at = now();
  tidy(at);
  const std::size_t n = static_cast<std::size_t>(forWatch ? perDevice() : forRequests());
  std::int64_t t = at;
  if (taken_.size() >= n) t = taken_[taken_.size() - n] + kWindow;
  if (const auto until = refusedUntilAt(at); until && t < *until) t = *until;
  return t;
}

bool LookupBudget::may(bool forWatch) {
  return now() >= nextFree(forWatch);
}

bool LookupBudget::take() {
  if (!may(false)) return false;
  took();
  return true;
}

void LookupBudget::took() {
  const std::int64_t at = now();
  tidy(at);
  taken_.push_back(at);
}

std::int64_t LookupBudget::refused() {
  refusedAt_ = now();
  return refusedAt_;
}

std::optional<std::int64_t> LookupBudget::refusedUntil() {
  const std::int64_t at = now();
  tidy(at);
  return refusedUntilAt(at);
}

std::optional<std::int64_t> LookupBudget::freesBy() {
  const auto until = refusedUntil();
  if (!until) return std::nullopt;
  for (const std::int64_t t : taken_)
    if (t > refusedAt_ - kWindow && t <= refusedAt_ && t + kWindow <= *until) return t + kWindow;
  return until;
}

void LookupBudget::clear() {
  taken_.clear();
  refusedAt_ = 0;
}

bool LookupBudget::isRefusal(const std::string& text) {
  return text.find("Too many lookups") != std::string::npos;
}
bool LookupBudget::isRefusal(const std::exception& error) {
  return isRefusal(std::string(error.what()));
}

}  // namespace me
