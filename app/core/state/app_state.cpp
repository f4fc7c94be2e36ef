#include "app/core/state/app_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "app/core/facade/sms.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/look.h"
#include "engine/ui/element.h"

namespace core {
namespace {

std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

bool isVariant(const LookInfo& look) {
  return look.name != look.base;
}

}  // namespace

AppState::AppState(Sms& sms, std::shared_ptr<SettingsFile> file) : sms_(sms), file_(std::move(file)) {}

AppState::AppState() : AppState(Sms::instance()) {}

base::Task<void> AppState::load() {
  if (file_) {
    for (auto& [key, value] : file_->read())
      values_.set(key, std::move(value));
  }
  try {
    const Prefs prefs = co_await sms_.prefs();
    for (const auto& [key, value] : prefs)
      values_.set(key, value);
  } catch (const std::exception&) {
    // Without the backend's settings the app runs on what it has, and every accessor on its default.
  }
  Look::settle(*this);
}

base::Task<void> AppState::reload() {
  Prefs prefs;
  try {
    prefs = co_await sms_.prefs();
  } catch (const std::exception&) {
    co_return;
  }
  values_.clear();
  for (const auto& [key, value] : prefs)
    values_.set(key, value);
  if (file_) file_->save(values_);
  notifyListeners();
}

base::Task<void> AppState::written() {
  co_await sms_.prefsWritten();
  if (file_) co_await file_->saved();
}

std::string AppState::choice(std::string_view key, std::string_view fallback) const {
  const std::string* value = values_.find(std::string(key));
  return value ? *value : std::string(fallback);
}

bool AppState::flag(std::string_view key, bool fallback) const {
  const std::string* value = values_.find(std::string(key));
  return value ? *value == "on" : fallback;
}

bool AppState::store(std::string_view key, std::string_view value) {
  const std::string name(key);
  const std::string* stored = values_.find(name);
  if (stored && *stored == value) return false;
  values_.set(name, std::string(value));
  // Write-backs run in the background; the facade logs one that fails.
  sms_.setPref(name, std::string(value));
  if (file_) file_->save(values_);
  return true;
}

void AppState::set(std::string_view key, std::string_view value) {
  if (store(key, value)) notifyListeners();
}

void AppState::keep(std::string_view key, std::string_view value) {
  store(key, value);
}

SettingsMap AppState::withPrefix(std::string_view prefix) const {
  SettingsMap out;
  for (const auto& [key, value] : values_)
    if (key.starts_with(prefix)) out.set(key, value);
  return out;
}

bool AppState::enterSends() const {
  return flag("enter_sends", sms_.calls().kind() != CallsKind::phoneChannel);
}

int AppState::textPercent() const {
  if (auto scale = number(choice("text_scale", ""))) return textStep(*scale);
  const std::string size = textSize();
  const int percent = size == "small" ? 90 : size == "large" ? 115 : size == "larger" ? 130 : 100;
  return textStep(percent);
}

int AppState::textStep(double percent) {
  const double stepped = std::round(percent / 5) * 5;
  return static_cast<int>(std::clamp(stepped, 80.0, 150.0));
}

void AppState::setTextPercent(double percent) {
  set("text_scale", std::to_string(textStep(percent)));
}

void AppState::setLook(std::string_view look) {
  const std::string current = Look::of(*this);
  if (look == current) return;
  const LookInfo& from = Look::info(current);
  const LookInfo& to = Look::info(look);
  if (current == Look::kDefault && bubble() != "theme") set("bubble_before_look", bubble());
  keep(Look::packPref(from.base), isVariant(from) ? current : "");
  keep(Look::packPref(to.base), isVariant(to) ? std::string(look) : "");
  set("theme_bubble", to.bubble);
  set("look", look);
  if (look == Look::kDefault) {
    if (bubble() == "theme") set("bubble", choice("bubble_before_look", "white"));
  } else if (bubble() != "theme") {
    set("bubble", "theme");
  }
}

AppState& AppState::of(engine::ui::BuildContext& context) {
  AppState* state = maybeOf(context);
  if (!state) throw std::logic_error("AppState::of: no AppScope above this element");
  return *state;
}

AppState* AppState::maybeOf(engine::ui::BuildContext& context) {
  const auto* scope = context.dependOn<AppScopeData>();
  return scope ? scope->state : nullptr;
}

}  // namespace core
