#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"
#include "vendrel/src/tokens/color.h"

namespace settings {

// Marks the views that are rows of a pane section: rules are drawn only between two of them.
class PaneRow {
 public:
  virtual ~PaneRow() = default;
};

enum class SettingRowLayout { trailing, stacked };

// One row of settings: an icon, a title (also the words it is found by), a detail, a value, a control and an
// optional press action with a chevron.
class SettingRow : public engine::ui::StatelessComponent, public PaneRow {
 public:
  explicit SettingRow(std::string title) : title(std::move(title)) {}

  engine::ui::Child icon;
  std::string title;
  std::optional<vendrel::Color> iconWash;
  std::optional<vendrel::Color> titleColor;
  // Set inline right after the title, on its baseline, in the title's style (a badge, a count).
  engine::ui::Child titleExtra;
  // The detail under the title: plain words, or a view of its own (which search reads no words from).
  std::string detail;
  engine::ui::Child detailView;
  std::string value;
  engine::ui::Child control;
  std::function<void()> onPress;
  std::function<void()> onMenu;
  bool pressOnMenu = false;
  SettingRowLayout layout = SettingRowLayout::trailing;
  bool off = false;
  std::string offNote;

  // The most of the main line's width the value may take; the title column keeps the rest.
  static constexpr double kValueShare = 0.55;

  bool isOff() const { return off || !offNote.empty(); }
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// Pads free content like a row, so it lines up inside a card.
class SettingRowBox : public engine::ui::StatelessComponent {
 public:
  explicit SettingRowBox(engine::ui::Child child) : child(std::move(child)) {}
  engine::ui::Child child;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// Small dim words under a pane.
class SettingsFootnote : public engine::ui::StatelessComponent {
 public:
  explicit SettingsFootnote(std::string text) : text(std::move(text)) {}
  std::string text;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// The chevron at the end of rows that open something.
engine::ui::Child settingsChevron(engine::ui::BuildContext& context, double size = 18);
// An icon of the app's catalogue by name (nothing when the catalogue has no such icon).
engine::ui::Child settingsIcon(const std::string& name, double size = 18,
                               std::optional<vendrel::Color> colour = std::nullopt);

}  // namespace settings
