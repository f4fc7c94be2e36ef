#include "app/people/me/verified_numbers.h"

#include <algorithm>

#include "app/people/me/me.h"
#include "base/main_loop.h"

namespace me {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void addUnique(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

VerifiedNumbers& VerifiedNumbers::instance() {
  static VerifiedNumbers* one =
      new VerifiedNumbers([](std::vector<std::string> ids, std::vector<std::string> names) {
        return Me::instance().badges(std::move(ids), std::move(names));
      });
  return *one;
}

VerifiedNumbers::VerifiedNumbers(Lookup lookup, base::Clock& clock)
    : lookup_(std::move(lookup)), clock_(clock), lifetime_(std::make_unique<base::Lifetime>()) {}

VerifiedNumbers::~VerifiedNumbers() = default;

bool VerifiedNumbers::mine() {
  const auto& links = Me::instance().links();
  const auto it = links.find("phone");
  return it != links.end() && !it->second.empty();
}

std::optional<bool> VerifiedNumbers::_fresh(const std::string& key) const {
  const auto it = answers_.find(key);
  if (it == answers_.end() || clock_.epochMs() - it->second.at > kFreshMs) return std::nullopt;
  return it->second.yes;
}

std::optional<bool> VerifiedNumbers::of(const std::string& id, const std::string& name) {
  const std::optional<std::string> n = name.empty() ? std::nullopt : std::optional<std::string>(lower(name));
  const auto a = _fresh("i:" + id);
  const auto b = n ? _fresh("u:" + *n) : std::nullopt;
  if (a == true || b == true) return true;
  std::vector<std::string> ids, names;
  if (!a && !id.empty()) ids.push_back(id);
  if (n && !b) names.push_back(*n);
  if (!ids.empty() || !names.empty()) _want(ids, names);
  if (a == false && (!n || b == false)) return false;
  return std::nullopt;
}

void VerifiedNumbers::_want(const std::vector<std::string>& ids, const std::vector<std::string>& names) {
  if (failedAt_ && clock_.epochMs() - *failedAt_ < kPauseMs) return;
  for (const auto& id : ids)
    addUnique(pendingIds_, id);
  for (const auto& name : names)
    addUnique(pendingNames_, name);
  schedule();
}

void VerifiedNumbers::schedule() {
  if (asking_) return;
  asking_ = true;
  std::weak_ptr<void> alive = lifetime_->token();
  base::post([this, alive] {
    if (alive.expired()) return;
    base::Task<void> asking = _askNow();
    (void)asking;
  });
}

base::Task<void> VerifiedNumbers::_askNow() {
  co_await base::boundTo(*lifetime_);
  asking_ = false;
  const std::size_t idCount = std::min(kBatch, pendingIds_.size());
  const std::size_t nameCount = std::min(kBatch, pendingNames_.size());
  std::vector<std::string> ids(pendingIds_.begin(),
                               pendingIds_.begin() + static_cast<std::ptrdiff_t>(idCount));
  std::vector<std::string> names(pendingNames_.begin(),
                                 pendingNames_.begin() + static_cast<std::ptrdiff_t>(nameCount));
  pendingIds_.erase(pendingIds_.begin(), pendingIds_.begin() + static_cast<std::ptrdiff_t>(idCount));
  pendingNames_.erase(pendingNames_.begin(), pendingNames_.begin() + static_cast<std::ptrdiff_t>(nameCount));
  if (ids.empty() && names.empty()) co_return;
  const std::int64_t now = clock_.epochMs();
  Answer answer;
  bool failed = false;
  try {
    base::Task<Answer> asking = lookup_(ids, names);
    answer = co_await asking;
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) {
    failedAt_ = now;
    pendingIds_.clear();
    pendingNames_.clear();
    co_return;
  }
  for (const auto& id : ids)
    answers_["i:" + id] = Record{now, answer.ids.contains(id)};
  for (const auto& name : names)
    answers_["u:" + name] = Record{now, answer.names.contains(name)};
  failedAt_.reset();
  notifyListeners();
  if (!pendingIds_.empty() || !pendingNames_.empty()) schedule();
}

// The directory's side of it.

base::Task<Verified> Me::badges(std::vector<std::string> ids, std::vector<std::string> names) {
  co_await base::boundTo(*lifetime_);
  base::Json request{{"dir", "badges"}, {"ids", ids}, {"names", names}};
  base::Task<base::Json> asking = _ask(request, "badges");
  const base::Json reply = co_await asking;
  auto keyText = [](const std::string& key) { return lower(key); };
  auto lists = [&](const char* field) {
    std::map<std::string, std::vector<std::string>> out;
    if (!reply.contains(field) || !reply[field].is_object()) return out;
    for (auto it = reply[field].begin(); it != reply[field].end(); ++it) {
      if (!it.value().is_array()) continue;
      std::vector<std::string> items;
      for (const auto& item : it.value())
        if (item.is_string()) items.push_back(item.get<std::string>());
      out[keyText(it.key())] = std::move(items);
    }
    return out;
  };
  auto singles = [&](const char* field) {
    std::map<std::string, std::string> out;
    if (!reply.contains(field) || !reply[field].is_object()) return out;
    for (auto it = reply[field].begin(); it != reply[field].end(); ++it)
      if (it.value().is_string()) out[keyText(it.key())] = it.value().get<std::string>();
    return out;
  };
  if (badgesHeard)
    badgesHeard(ids, names, lists("special"), lists("specialNames"), singles("show"), singles("showNames"));
  Verified out;
  if (reply.contains("ids") && reply["ids"].is_array())
    for (const auto& item : reply["ids"])
      if (item.is_string()) out.ids.insert(item.get<std::string>());
  if (reply.contains("names") && reply["names"].is_array())
    for (const auto& item : reply["names"])
      if (item.is_string()) out.names.insert(lower(item.get<std::string>()));
  co_return out;
}

}  // namespace me
