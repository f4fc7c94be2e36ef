#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/settings_section.h"

namespace settings {

struct SettingsHit {
  SettingsSection section;
  // None for a hit on the section itself; the found row's words for a hit inside its pane.
  std::optional<std::string> words;
};

inline constexpr std::size_t kMaxSettingsHits = 40;

// The (words, detail) pairs a pane shows, read from its views without building them.
std::vector<std::pair<std::string, std::string>> pageEntries(const engine::ui::Children& views);
// Section hits first, then row hits, at most 40.
std::vector<SettingsHit> searchSettings(engine::ui::BuildContext& context, SettingsModel& model,
                                        const std::vector<SettingsSection>& sections,
                                        const std::string& query);
// The section and seek words a hit actually opens: a member opens inside its folded parent.
std::pair<SettingsSection, std::optional<std::string>> settingsOpenedAt(
    const SettingsSection& section, const std::vector<SettingsSection>& all, SettingsModel& model,
    std::optional<std::string> seek);

}  // namespace settings
