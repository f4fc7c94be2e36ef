#include "vendrel/src/components/setting_rows.h"

#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

ui::Child plainRow(const SettingRowSpec& spec) {
  SettingRowSpec row = spec;
  auto pressable =
      make<VendrelPressable>([row](ui::BuildContext& context, const PressState& state) -> ui::Child {
        const Tokens& t = VendrelTheme::of(context);
        ui::TextStyle title = toUi(kitFont(t, t.color("vendrel-text"), t.fontSize("sm"), "medium"));
        ui::TextStyle detail = toUi(kitFont(t, t.color("vendrel-text-muted"), t.fontSize("xs")));
        ui::TextStyle note = toUi(kitFont(t, t.color("vendrel-text-subtle"), t.fontSize("xs")));
        note.style = ui::FontStyle::italic;
        ui::Children texts{make<ui::Text>(row.title, title)};
        if (row.detail) texts.push_back(styledLabel(row.detail, detail));
        if (!row.offNote.empty()) texts.push_back(make<ui::Text>(row.offNote, note));
        auto column = make<ui::Column>(texts);
        column->crossAxisAlignment = ui::CrossAxisAlignment::start;
        column->mainAxisSize = ui::MainAxisSize::min;
        column->spacing = 2;
        ui::Children line;
        if (row.icon) line.push_back(make<VendrelTextInk>(t.color("vendrel-text-muted"), row.icon));
        line.push_back(make<ui::Expanded>(column));
        if (row.value) line.push_back(styledLabel(row.value, detail, true));
        auto r = make<ui::Row>(line);
        r->spacing = t.space(3);
        ui::BoxDecoration box;
        if (state.hovered) box.fill = ui::Brush{toUi(t.color("vendrel-hover"))};
        box.radius = ui::Radius::all(t.radius("md"));
        return make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), t.space(2)), r));
      });
  if (!row.isOff()) pressable->onTap = row.onPress;
  pressable->semanticLabel = row.title;
  return ui::keyed(row.key, make<ui::Opacity>(row.isOff() ? 0.5 : 1.0, pressable));
}

ui::Child plainSection(const PaneSectionSpec& spec) {
  PaneSectionSpec section = spec;
  return make<BuildHere>([section](ui::BuildContext& context) -> ui::Child {
    const Tokens& t = VendrelTheme::of(context);
    ui::Children children{make<ui::Text>(
        section.title, toUi(kitFont(t, t.color("vendrel-text"), t.fontSize("sm"), "semibold")))};
    if (section.note)
      children.push_back(
          styledLabel(section.note, toUi(kitFont(t, t.color("vendrel-text-muted"), t.fontSize("xs")))));
    for (const SettingRowSpec& row : section.rows)
      children.push_back(settingRow(row));
    auto column = make<ui::Column>(children);
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    column->mainAxisSize = ui::MainAxisSize::min;
    column->spacing = t.space(1);
    return column;
  });
}

}  // namespace

SettingRowFactory& settingRowFactory() {
  static SettingRowFactory factory;
  return factory;
}

PaneSectionFactory& paneSectionFactory() {
  static PaneSectionFactory factory;
  return factory;
}

ui::Child settingRow(const SettingRowSpec& spec) {
  return settingRowFactory() ? settingRowFactory()(spec) : plainRow(spec);
}

ui::Child paneSection(const PaneSectionSpec& spec) {
  return paneSectionFactory() ? paneSectionFactory()(spec) : plainSection(spec);
}

}  // namespace vendrel
