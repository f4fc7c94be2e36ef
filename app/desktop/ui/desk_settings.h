#pragma once

#include <vector>

#include "app/settings/settings_section.h"

namespace desktop {

// The desktop's own sections of the settings screen: those before the app's own and those after them.
// A section whose pane this build cannot show yet (the phone, the phone's texts, what is kept, updates) is
// left out rather than offered empty.
class DeskSettings {
 public:
  std::vector<settings::SettingsSection> first() const;
  std::vector<settings::SettingsSection> after() const;

  // The "About" section.
  static settings::SettingsSection about();
};

}  // namespace desktop
