#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/component.h"

namespace settings {

struct SettingsSection;

// The "Lock the app" pane of Settings: set a PIN, or with one, turn the lock off, change the PIN, choose
// when it locks, and lock now.
class AppLockPane : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  // The rows the settings search finds: title and detail, translated.
  static std::vector<std::pair<std::string, std::string>> findable();
};

std::string appLockSummary();
std::string appLockAfterWords(long long seconds);

// The settings section "app-lock" in the privacy group.
SettingsSection appLockSection();

}  // namespace settings
