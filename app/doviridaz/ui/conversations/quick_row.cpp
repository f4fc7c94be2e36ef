#include "app/doviridaz/ui/conversations/quick_row.h"

#include <limits>

#include "app/doviridaz/ui/parts/token_text.h"
#include "app/settings/kit/app_colors.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/animated_colors.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

std::string QuickRow::spoken(const std::string& label, int count) {
  return count >= 1 ? label + ", " + std::to_string(count) + " unread" : label;
}

std::string QuickRow::pill(int count) {
  return count > 99 ? "99+" : std::to_string(count);
}

ui::Child QuickRow::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto ink = vendrel::toUi(tokens.color("app-ink"));
  const auto ink2 = vendrel::toUi(tokens.color("app-ink-2"));
  const auto paper2 = vendrel::toUi(tokens.color("app-paper-2"));
  const auto danger = vendrel::toUi(settings::AppColors::danger(tokens));
  const double radius = tokens.radius("md");
  const double height = tokens.lenOf("2.75rem");
  const double gap = tokens.space(3);
  const auto labelStyle = tokenText(tokens, tokens.fontSize("md"), "medium", tokens.color("app-ink-2"));
  const auto digitStyle = tokenText(tokens, 11, "bold", vendrel::Color{1, 1, 1, 1});
  // The theme gives no duration under reduced motion, so the hover look then changes at once.
  const ui::Micros fade = vendrel::toUi(tokens.duration("vendrel-duration-fast"));
  const ui::Curve curve = vendrel::toUi(tokens.curve("vendrel-ease-out"));
  const bool live = static_cast<bool>(onTap);
  const auto* glyph = corvel_icons::findLucideIcon(icon);
  const std::string text = label;
  const int shown = count;
  auto press = make<vendrel::VendrelPressable>([=](ui::BuildContext&, const vendrel::PressState& state) {
    const bool lit = live && (state.hovered || state.pressed);
    // The ground fades in from its own colour made clear, so the fade never passes through black.
    const std::vector<ui::Color> look{lit ? paper2 : paper2.withAlpha(0), lit ? ink : ink2};
    auto drawn = make<vendrel::AnimatedColors>(look, fade, curve, [=](const std::vector<ui::Color>& now) {
      ui::Children parts;
      if (glyph) {
        auto picture = make<vendrel::AppIcon>(*glyph, 20);
        picture->color = vendrel::Color{now[1].r, now[1].g, now[1].b, now[1].a};
        parts.push_back(picture);
      } else {
        parts.push_back(make<ui::SizedBox>(20.0, 20.0));
      }
      parts.push_back(make<ui::SizedBox>(gap, std::nullopt));
      auto style = labelStyle;
      style.color = now[1];
      auto name = make<ui::Text>(text, style);
      name->options.maxLines = 1;
      name->options.ellipsis = true;
      parts.push_back(make<ui::Expanded>(name));
      if (shown > 0) {
        ui::BoxDecoration badge;
        badge.fill = ui::Brush(danger);
        badge.radius = ui::Radius::all(10);
        auto digits = make<ui::Text>(pill(shown), digitStyle);
        auto inner = make<ui::ConstrainedBox>(
            ui::Constraints{20, std::numeric_limits<double>::infinity(), 20, 20},
            make<ui::DecoratedBox>(
                badge, make<ui::Padding>(ui::EdgeInsets::symmetric(6, 0), make<ui::Center>(digits))));
        parts.push_back(ui::keyed(ui::Key("quick-row-count"), inner));
      }
      ui::BoxDecoration ground;
      if (now[0].a > 0) ground.fill = ui::Brush(now[0]);
      ground.radius = ui::Radius::all(radius);
      return ui::Child(make<ui::SizedBox>(
          std::nullopt, height,
          make<ui::DecoratedBox>(
              ground, make<ui::Padding>(ui::EdgeInsets::symmetric(gap, 0), make<ui::Row>(parts)))));
    });
    ui::Child box = make<vendrel::VendrelFocusRing>(live && state.focused, radius, 2, 2, std::nullopt, drawn);
    return live ? box : make<ui::Opacity>(0.5, box);
  });
  press->onTap = onTap;
  press->semanticLabel = spoken(label, count);
  return press;
}

}  // namespace doviridaz
