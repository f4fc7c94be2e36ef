#pragma once

// A small gallery of the kit's components in one theme, for people to look at and for the benchmark.

#include <string>

#include "corvel_icons/src/lucide_icon.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/glass.h"
#include "vendrel/src/components/menu.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/toast.h"

namespace vendrel::testing {

inline ui::Child galleryButton(const std::string& text, bool enabled, bool ring) {
  auto p = std::make_shared<VendrelPressable>([text, ring](ui::BuildContext& context, const PressState& s) -> ui::Child {
    const Tokens& t = VendrelTheme::of(context);
    ui::BoxDecoration d;
    d.fill = ui::Brush{toUi(t.color(s.hovered ? "vendrel-accent-text" : "vendrel-accent-solid"))};
    d.radius = ui::Radius::all(t.len("vendrel-control-radius"));
    ui::TextStyle style = toUi(t.text("sm", t.color("vendrel-accent-contrast"), "semibold"));
    ui::Child box = make<ui::DecoratedBox>(d, make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(4), t.space(2)),
                                                                make<ui::Text>(text, style)));
    if (s.disabled) box = make<ui::Opacity>(0.5, box);
    return make<VendrelFocusRing>(ring, t.len("vendrel-control-radius"), 2, 2, std::nullopt, box);
  });
  if (enabled) p->onTap = [] {};
  return p;
}

inline ui::Child galleryPanel(bool dark) {
  auto icons = [] {
    ui::Children row;
    for (const char* name : {"check", "chevron-right", "arrow-left", "circle", "send", "x", "search", "bell"}) {
      const corvel_icons::LucideIcon* icon = corvel_icons::findLucideIcon(name);
      if (!icon) continue;
      auto i = make<AppIcon>(*icon, 22);
      i->filled = std::string(name) == "circle" || std::string(name) == "bell";
      row.push_back(i);
    }
    auto r = make<ui::Row>(row);
    r->spacing = 12;
    r->mainAxisSize = ui::MainAxisSize::min;
    return r;
  };
  auto body = make<BuildHere>([icons](ui::BuildContext& context) -> ui::Child {
    const Tokens& t = VendrelTheme::of(context);
    ui::TextStyle text = toUi(t.text("sm"));
    auto buttons = make<ui::Row>(ui::Children{galleryButton("Send", true, false), galleryButton("Focused", true, true),
                                              galleryButton("Off", false, false)});
    buttons->spacing = 14;
    buttons->mainAxisSize = ui::MainAxisSize::min;

    auto toast = make<VendrelToast>(VendrelToastTone::neutral, make<ui::Text>("Message deleted"), nullptr,
                                    VendrelToastAction{"Undo", [] {}}, [] {});
    auto danger = make<VendrelToast>(VendrelToastTone::danger, make<ui::Text>("Could not reach the relay"), nullptr,
                                     std::nullopt, [] {});

    auto popover = make<VendrelArrowGlass>(Placement::bottomStart, 24.0,
                                           make<ui::Padding>(ui::EdgeInsets::all(12), make<ui::Text>("Your profile", text)));
    auto item = [](const char* icon, const char* label, const char* hint) {
      auto i = make<VendrelMenuItem>(make<AppIcon>(*corvel_icons::findLucideIcon(icon), 16), make<ui::Text>(label), [] {});
      if (hint) i->trailing = make<ui::Text>(hint);
      return i;
    };
    auto menuItems = make<ui::Column>(ui::Children{make<VendrelMenuLabel>("Show"), item("check", "All chats", "12"),
                                                   item("bell", "Unread", "3"), make<VendrelMenuSeparator>(),
                                                   item("x", "Archived", nullptr)});
    menuItems->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    menuItems->mainAxisSize = ui::MainAxisSize::min;
    menuItems->spacing = 1;
    auto menu = make<ui::SizedBox>(190.0, std::nullopt,
                                   make<VendrelMenuGlass>(make<ui::Padding>(ui::EdgeInsets::all(t.space(1) + t.len("vendrel-hairline")), menuItems)));
    auto floating = make<ui::Row>(ui::Children{make<ui::Align>(ui::Alignment::topLeft(), popover), menu});
    floating->spacing = 16;
    floating->crossAxisAlignment = ui::CrossAxisAlignment::start;
    floating->mainAxisSize = ui::MainAxisSize::min;

    auto column = make<ui::Column>(ui::Children{buttons, icons(), toast, danger, floating});
    column->spacing = 18;
    column->crossAxisAlignment = ui::CrossAxisAlignment::start;
    column->mainAxisSize = ui::MainAxisSize::min;
    auto background = make<ui::ColoredBox>(toUi(t.color("vendrel-bg")),
                                           make<ui::Padding>(ui::EdgeInsets::all(20), column));
    return make<VendrelTextInk>(t.color("vendrel-text"), background);
  });
  return themed(make<VendrelIconTheme>(std::nullopt, body), Attrs{{"theme", dark ? "dark" : "light"}});
}

// Light on the left, dark on the right.
inline ui::Child gallery() {
  auto row = make<ui::Row>(ui::Children{make<ui::Expanded>(galleryPanel(false)), make<ui::Expanded>(galleryPanel(true))});
  row->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return row;
}

inline constexpr ui::Size kGallerySize{920, 470};

}  // namespace vendrel::testing
