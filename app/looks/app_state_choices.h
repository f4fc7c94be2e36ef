#pragma once

#include <optional>
#include <string>

#include "app/core/state/app_state.h"
#include "app/looks/choices.h"

namespace looks {

// The app's settings as looks and the settings screens read them.
class AppStateChoices : public Choices {
 public:
  explicit AppStateChoices(core::AppState& state) : state_(&state) {}
  std::optional<std::string> stored(const std::string& key) const override {
    const std::string* value = state_->values().find(key);
    if (!value) return std::nullopt;
    return *value;
  }
  void set(const std::string& key, const std::string& value) override { state_->set(key, value); }
  void keep(const std::string& key, const std::string& value) override { state_->keep(key, value); }
  core::AppState& state() const { return *state_; }

 private:
  core::AppState* state_;
};

}  // namespace looks
