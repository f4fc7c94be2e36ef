#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/kit/settings_model.h"
#include "engine/ui/component.h"

namespace settings {

enum class SettingsWhere { everywhere, computer, phone };

// One entry of the settings list: described, not yet built.
struct SettingsSection {
  using Pane = std::function<engine::ui::Children(engine::ui::BuildContext&, SettingsModel&)>;
  using Page = std::function<engine::ui::Child(engine::ui::BuildContext&, SettingsModel&)>;

  std::string id;
  std::string group;
  SettingsWhere where = SettingsWhere::everywhere;
  // None, or a result of none, means the section shows.
  std::function<std::optional<bool>(SettingsModel&)> shows;
  std::string title;
  // The icon's name in the app's icon catalogue.
  std::string icon;
  std::string hue;
  std::function<std::optional<std::string>(SettingsModel&)> summary;
  Pane pane;
  Page page;
  bool listed = true;
  std::optional<std::string> parent;
  bool apart = false;

  SettingsSection within(const std::string& parentId, bool isApart) const;
  std::string summaryFor(SettingsModel& model) const;
};

bool settingsWhereFits(SettingsWhere where, bool onPhone);
bool settingsHere(const SettingsSection& section, SettingsModel& model);
std::optional<SettingsSection> settingsFirst(const std::vector<SettingsSection>& sections);
SettingsSection settingsFolded(const std::string& group, const std::string& hue, const std::string& icon,
                               const std::string& id, const std::string& title,
                               std::vector<SettingsSection> members);
engine::ui::Children settingsPartsPage(engine::ui::BuildContext& context, SettingsModel& model,
                                       const std::vector<SettingsSection>& sections,
                                       const std::string& title);
std::string settingsGroupLabel(const std::string& group, bool onPhone);

// Sections that other areas add before or after the app's own. A source is known by its identity.
class SettingsSources {
 public:
  using Source = std::shared_ptr<const std::function<std::vector<SettingsSection>()>>;
  // Subscribes to something whose changes alter what a source gives; answers an id for unsubscribing.
  struct Watch {
    std::function<int(std::function<void()>)> listen;
    std::function<void(int)> unlisten;
  };
  static void add(const Source& source, bool first = false, std::vector<Watch> watch = {});
  static void remove(const Source& source);
  static std::vector<SettingsSection> around(const std::vector<SettingsSection>& own, bool onPhone);
  // Every watch of every source, in the order the sources were added.
  static std::vector<Watch> watched();
  static void clear();
};

// Opens a section's page (or a part's own page) on the nearest navigator; set by the settings screen.
using OpenSectionPage = std::function<void(engine::ui::BuildContext&, const SettingsSection&, SettingsModel&,
                                           std::optional<std::string> seek)>;
OpenSectionPage& openSectionPage();

}  // namespace settings
