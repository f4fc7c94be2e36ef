#pragma once

#include <vector>

#include "app/settings/settings_section.h"

namespace settings {

// The app's own settings sections, in listing order. Only sections whose pane is built are in the table; the
// others join it with the features they set.
std::vector<SettingsSection> ownSections();
// Every section: those of other areas' sources around the app's own, for this kind of device.
std::vector<SettingsSection> settingsSections(SettingsModel& model);
// Digits grouped by threes with commas: 1234567 gives "1,234,567".
std::string thousands(long long n);

}  // namespace settings
