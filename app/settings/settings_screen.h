#pragma once

#include <optional>
#include <string>

#include "app/settings/settings_section.h"
#include "engine/ui/component.h"

namespace settings {

// The settings screen: a search field over the list of sections; with a query, the hits of every section's
// title, summary and rows instead. Pushes section pages on the nearest navigator.
class SettingsScreen : public engine::ui::StatefulComponent {
 public:
  explicit SettingsScreen(SettingsModel& model) : model(&model) {}
  SettingsModel* model;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// One section's page: its pane in a staged body under the section's hue, an effect layer over it, and, when
// opened to find an item, that item scrolled into view and lit.
class SectionPage : public engine::ui::StatefulComponent {
 public:
  SectionPage(SettingsSection section, SettingsModel& model, std::optional<std::string> seek)
      : section(std::move(section)), model(&model), seek(std::move(seek)) {}
  SettingsSection section;
  SettingsModel* model;
  std::optional<std::string> seek;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// A settings page's frame: a bar with a back arrow (when the page can go back) and the title, over the body.
class SettingsPageFrame : public engine::ui::StatelessComponent {
 public:
  SettingsPageFrame(std::string title, engine::ui::Child body)
      : title(std::move(title)), body(std::move(body)) {}
  std::string title;
  engine::ui::Child body;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

}  // namespace settings
