#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace vendrel {

namespace ui = engine::ui;

// What a settings row shows and does. The settings kit draws rows from this; the kit's own pieces that
// live in settings (the badge section, the voice row) describe their rows with it.
enum class SettingRowLayout { stacked, trailing };
struct SettingRowSpec {
  std::string key;
  ui::Child icon;
  std::string title;
  ui::Child detail;
  ui::Child value;                // trailing element, or none
  std::function<void()> onPress;  // none: not pressable
  SettingRowLayout layout = SettingRowLayout::trailing;
  bool off = false;
  std::string offNote;
  // An off row is dimmed and takes no press; a note alone makes it off.
  bool isOff() const { return off || !offNote.empty(); }
};

struct PaneSectionSpec {
  std::string title;
  ui::Child note;
  std::vector<SettingRowSpec> rows;
};

// The settings kit installs how rows and sections are drawn; until it does, plain rows of the kit's own
// parts stand in, with the same texts, presses and off state.
using SettingRowFactory = std::function<ui::Child(const SettingRowSpec&)>;
using PaneSectionFactory = std::function<ui::Child(const PaneSectionSpec&)>;
SettingRowFactory& settingRowFactory();
PaneSectionFactory& paneSectionFactory();
ui::Child settingRow(const SettingRowSpec& spec);
ui::Child paneSection(const PaneSectionSpec& spec);

}  // namespace vendrel
