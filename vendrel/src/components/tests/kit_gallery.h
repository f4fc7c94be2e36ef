#pragma once

// The kit's controls in light and dark, each in two accents, for people to look at.

#include <string>

#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/text_selection_toolbar.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_kbd.h"
#include "vendrel/src/components/vendrel_pill.h"
#include "vendrel/src/components/vendrel_progress_bar.h"
#include "vendrel/src/components/vendrel_search_field.h"
#include "vendrel/src/components/vendrel_segmented_control.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace vendrel::testing {

// The kit's sheet with a second accent, as a user's theme file would add one.
inline std::shared_ptr<const TokenSheet> twoAccentSheet() {
  static auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(
      std::string(appTokenSheetText()) +
      "[data-accent='violet'] { --vendrel-accent-solid: #6e56cf; --vendrel-accent-hue: 290; }"
      "[data-theme='dark'][data-accent='violet'] { --vendrel-accent-solid: #9b87f5; }"));
  return sheet;
}

inline ui::Child kitRow(ui::Children children, double spacing = 12) {
  auto row = make<ui::Row>(std::move(children));
  row->spacing = spacing;
  row->mainAxisSize = ui::MainAxisSize::min;
  return row;
}

inline ui::Child kitGalleryPanel(bool dark, bool violet, ui::FocusNode* focus) {
  auto body = make<BuildHere>([focus](ui::BuildContext& context) -> ui::Child {
    const Tokens& t = VendrelTheme::of(context);
    ui::TextStyle caption = toUi(t.text("xs", t.color("vendrel-text-muted"), "medium"));

    auto name = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text);
    name->placeholder = "Display name";
    name->focusNode = focus;
    auto filled = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::email);
    filled->value = "ada@example.org";
    auto secret = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::password);
    secret->value = "hunter22";
    auto off = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text);
    off->value = "Read only";
    off->disabled = true;
    auto search = make<VendrelSearchField>();
    search->value = "relay";
    auto emptySearch = make<VendrelSearchField>();
    emptySearch->placeholder = "Search conversations";
    auto fields =
        make<ui::Column>(ui::Children{kitRow({make<ui::SizedBox>(190.0, std::nullopt, name),
                                              make<ui::SizedBox>(190.0, std::nullopt, filled)}),
                                      kitRow({make<ui::SizedBox>(190.0, std::nullopt, secret),
                                              make<ui::SizedBox>(190.0, std::nullopt, off)}),
                                      kitRow({make<ui::SizedBox>(190.0, std::nullopt, search),
                                              make<ui::SizedBox>(190.0, std::nullopt, emptySearch)})});
    fields->spacing = 10;
    fields->mainAxisSize = ui::MainAxisSize::min;
    fields->crossAxisAlignment = ui::CrossAxisAlignment::start;

    auto sounds = make<VendrelSwitch>(true);
    sounds->onChanged = [](bool) {};
    sounds->label = make<ui::Text>("Sounds");
    auto push = make<VendrelSwitch>(false);
    push->onChanged = [](bool) {};
    push->label = make<ui::Text>("Push to talk");
    auto locked = make<VendrelSwitch>(true);
    locked->disabled = true;
    locked->label = make<ui::Text>("Locked");
    auto switches = kitRow({sounds, push, locked}, 18);

    std::vector<VendrelSegmentedOption> themes{{"light", make<ui::Text>("Light")},
                                               {"dark", make<ui::Text>("Dark")},
                                               {"auto", make<ui::Text>("Automatic")}};
    auto segmented = make<VendrelSegmentedControl>(themes, std::string("dark"), [](const std::string&) {});
    std::vector<VendrelSegmentedOption> spans{
        {"1", make<ui::Text>("Day")}, {"7", make<ui::Text>("Week")}, {"30", make<ui::Text>("Month")}};
    auto small = make<VendrelSegmentedControl>(spans, std::string("7"), [](const std::string&) {});
    small->size = VendrelSegmentedSize::sm;
    auto segments = make<ui::Column>(ui::Children{segmented, small});
    segments->spacing = 8;
    segments->mainAxisSize = ui::MainAxisSize::min;
    segments->crossAxisAlignment = ui::CrossAxisAlignment::start;

    ui::Children pills;
    const char* names[] = {"Neutral", "New", "Accepted", "Pending", "Declined"};
    for (int tone = 0; tone < 5; ++tone)
      pills.push_back(make<VendrelPill>(static_cast<VendrelPillTone>(tone), VendrelPillVariant::soft,
                                        make<ui::Text>(names[tone])));
    ui::Children pills2;
    for (int tone = 0; tone < 5; ++tone)
      pills2.push_back(make<VendrelPill>(static_cast<VendrelPillTone>(tone),
                                         tone % 2 ? VendrelPillVariant::solid : VendrelPillVariant::outline,
                                         make<ui::Text>(names[tone])));

    auto known = make<VendrelProgressBar>(62.0, "Getting the update");
    auto danger = make<VendrelProgressBar>(24.0, "Coming down");
    danger->tone = VendrelProgressBarTone::danger;
    danger->size = VendrelProgressBarSize::md;
    auto bars = make<ui::Column>(ui::Children{make<ui::SizedBox>(390.0, std::nullopt, known),
                                              make<ui::SizedBox>(390.0, std::nullopt, danger)});
    bars->spacing = 10;
    bars->mainAxisSize = ui::MainAxisSize::min;

    ui::TextStyle body = toUi(kitFont(t, t.color("vendrel-text"), t.fontSize("sm")));
    auto keysRow = make<VendrelDefaultTextStyle>(
        body, kitRow({make<ui::Text>("Open the switcher", body), make<VendrelKbd>(make<ui::Text>("Ctrl")),
                      make<VendrelKbd>(make<ui::Text>("K")), make<VendrelKbd>(make<ui::Text>("Esc"))},
                     6));

    std::vector<ui::ContextMenuItem> items{{ui::ContextMenuItemKind::cut, "", [] {}},
                                           {ui::ContextMenuItemKind::copy, "", [] {}},
                                           {ui::ContextMenuItemKind::paste, "", [] {}},
                                           {ui::ContextMenuItemKind::selectAll, "", [] {}}};
    auto toolbar = make<ui::SizedBox>(
        390.0, 40.0,
        make<VendrelTextSelectionToolbar>(ui::ContextMenuAnchors{{150, 38}, std::nullopt}, items));
    VendrelTextSelectionControls controls(toUi(t.color("vendrel-accent-solid")));
    auto handles = make<ui::SizedBox>(
        200.0, 40.0,
        make<ui::Stack>(ui::Children{
            controls.handle(SelectionHandleKind::left, {30, 6}, nullptr, nullptr, nullptr),
            controls.handle(SelectionHandleKind::right, {90, 6}, nullptr, nullptr, nullptr),
            controls.handle(SelectionHandleKind::collapsed, {160, 6}, nullptr, nullptr, nullptr)}));

    auto label = [caption](const char* text) { return make<ui::Text>(text, caption); };
    auto column = make<ui::Column>(
        ui::Children{label("FIELDS"), fields, label("SWITCHES"), switches, label("SEGMENTED"), segments,
                     label("PILLS"), kitRow(pills, 6), kitRow(pills2, 6), label("PROGRESS"), bars,
                     label("KEY CAPS"), keysRow, label("SELECTION"), kitRow({toolbar}), handles});
    column->spacing = 10;
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    column->mainAxisSize = ui::MainAxisSize::min;
    auto background =
        make<ui::ColoredBox>(toUi(t.color("vendrel-bg")), make<ui::Padding>(ui::EdgeInsets::all(20), column));
    return make<VendrelTextInk>(t.color("vendrel-text"), background);
  });
  Attrs attrs{{"theme", dark ? "dark" : "light"}, {"platform", "desktop"}};
  if (violet) attrs["accent"] = "violet";
  return make<VendrelTheme>(std::nullopt, twoAccentSheet(), attrs, plainTypography(),
                            make<VendrelIconTheme>(std::nullopt, body));
}

// Light and dark across, the kit's accent above and a second one below.
inline ui::Child kitGallery(ui::FocusNode* focus) {
  auto line = [focus](bool violet) {
    auto row = make<ui::Row>(
        ui::Children{make<ui::Expanded>(kitGalleryPanel(false, violet, violet ? nullptr : focus)),
                     make<ui::Expanded>(kitGalleryPanel(true, violet, nullptr))});
    row->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    return make<ui::Expanded>(row);
  };
  auto column = make<ui::Column>(ui::Children{line(false), line(true)});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return column;
}

inline constexpr ui::Size kKitGallerySize{880, 1400};

}  // namespace vendrel::testing
