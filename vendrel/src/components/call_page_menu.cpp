#include "vendrel/src/components/call_page_menu.h"

#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

constexpr double kIconSize = 16;
constexpr double kDimmed = 0.4;
constexpr const char* kPanelShadow = "0 8px 28px rgba(0,0,0,0.22)";
constexpr const char* kDangerColor = "var(--app-danger, #dd3a30)";

std::shared_ptr<VendrelPressable> menuRow(const CallMenuItem& item) {
  CallMenuItem row = item;
  auto pressable =
      make<VendrelPressable>([row](ui::BuildContext& context, const PressState& state) -> ui::Child {
        const Tokens& t = VendrelTheme::of(context);
        Color ink = row.danger ? t.colorOf(kDangerColor) : t.color("app-ink");
        ui::TextStyle title = toUi(kitFont(t, ink, t.fontSize("sm"), "medium"));
        ui::TextStyle subtitle = toUi(kitFont(t, t.color("app-ink-3"), t.fontSize("xs")));
        auto titleText = make<ui::Text>(row.title, title);
        titleText->options.singleLine = true;
        titleText->options.ellipsis = true;
        auto subtitleText = make<ui::Text>(row.subtitle, subtitle);
        subtitleText->options.singleLine = true;
        subtitleText->options.ellipsis = true;
        auto texts = make<ui::Column>(ui::Children{titleText, subtitleText});
        texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
        texts->mainAxisSize = ui::MainAxisSize::min;
        ui::Children line;
        if (const corvel_icons::LucideIcon* icon = corvel_icons::findLucideIcon(row.icon)) {
          auto shown = make<AppIcon>(*icon, kIconSize);
          shown->color = ink;
          line.push_back(shown);
        }
        line.push_back(make<ui::Expanded>(texts));
        auto r = make<ui::Row>(line);
        r->spacing = t.space(3);
        ui::BoxDecoration box;
        if (state.hovered || state.focused) box.fill = ui::Brush{toUi(t.color("vendrel-hover"))};
        ui::Child body = make<ui::DecoratedBox>(
            box, make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), t.space(2)), r));
        return make<ui::Opacity>(row.action ? 1.0 : kDimmed, body);
      });
  pressable->semanticLabel = row.title;
  return pressable;
}

}  // namespace

std::vector<CallMenuItem> CallPageMenu::itemsOf(SpaceCall& call) {
  std::vector<CallMenuItem> items{{"user-plus", "Invite", "Friends, a text or the link", call.invite()},
                                  {"headphones", "Devices", "Microphone, camera and speaker", call.devices()},
                                  {"settings", "Settings", "Roles and permissions", call.settings()}};
  for (const SpaceExtra& extra : call.extras()) {
    std::string subtitle = extra.subtitle ? *extra.subtitle
                           : extra.own    ? "A screen or a window, to everyone here"
                                          : "A plugin";
    items.push_back({extra.icon, extra.label, subtitle, extra.action});
  }
  SpaceCall* c = &call;
  CallMenuItem leave{"phone-off", "Leave", "Leave voice", [c](ui::BuildContext&) { c->leave(); }, true, true};
  items.push_back(leave);
  return items;
}

ui::Child CallPageMenu::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  std::function<void()> closeMenu = close;
  ui::Children rows;
  for (const CallMenuItem& item : itemsOf(*call)) {
    if (item.dividerAbove) {
      ui::BoxDecoration rule;
      rule.fill = ui::Brush{toUi(t.color("app-rule"))};
      rows.push_back(make<ui::Padding>(ui::EdgeInsets{0, t.space(1), 0, t.space(1)},
                                       make<ui::SizedBox>(std::nullopt, 1.0, make<ui::DecoratedBox>(rule))));
    }
    auto action = item.action;
    ui::BuildContext* menu = &context;
    auto row = menuRow(item);
    // Closing first: the action may open a sheet or leave the call, and the menu must not stay over it.
    if (action) {
      row->onTap = [closeMenu, action, menu] {
        if (closeMenu) closeMenu();
        action(*menu);
      };
    }
    rows.push_back(row);
  }
  auto column = make<ui::Column>(rows);
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  column->mainAxisSize = ui::MainAxisSize::min;
  ui::BoxDecoration frame;
  frame.fill = ui::Brush{toUi(t.color("app-paper"))};
  frame.radius = ui::Radius::all(t.radius("lg"));
  frame.borderColor = toUi(t.color("app-rule"));
  frame.borderWidth = 1;
  for (const BoxShadow& s : t.shadowOf(kPanelShadow))
    frame.shadows.push_back(toUi(s));
  return make<ui::SizedBox>(
      kWidth, std::nullopt,
      make<ui::DecoratedBox>(frame, make<ui::Padding>(ui::EdgeInsets{0, t.space(1), 0, t.space(1)}, column)));
}

}  // namespace vendrel
