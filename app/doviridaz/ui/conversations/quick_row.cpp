#include "app/doviridaz/ui/conversations/quick_row.h"

#include <limits>

#include "app/settings/kit/app_colors.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

ui::TextStyle textOf(const vendrel::Tokens& tokens, double size, const std::string& weight,
                     vendrel::Color color) {
  vendrel::TextOptions options;
  options.weight = weight;
  options.color = color;
  auto style = vendrel::toUi(tokens.textAt(size, options));
  style.color = vendrel::toUi(color);
  return style;
}

}  // namespace

std::string QuickRow::spoken(const std::string& label, int count) {
  return count >= 1 ? label + ", " + std::to_string(count) + " unread" : label;
}

std::string QuickRow::pill(int count) {
  return count > 99 ? "99+" : std::to_string(count);
}

ui::Child QuickRow::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto ink = tokens.color("app-ink");
  const auto ink2 = tokens.color("app-ink-2");
  const auto paper2 = vendrel::toUi(tokens.color("app-paper-2"));
  const auto danger = vendrel::toUi(settings::AppColors::danger(tokens));
  const double radius = tokens.radius("md");
  const double height = tokens.lenOf("2.75rem");
  const double gap = tokens.space(3);
  const auto quiet = textOf(tokens, tokens.fontSize("md"), "medium", ink2);
  const auto loud = textOf(tokens, tokens.fontSize("md"), "medium", ink);
  const auto digitStyle = textOf(tokens, 11, "bold", vendrel::Color{1, 1, 1, 1});
  const bool live = static_cast<bool>(onTap);
  const auto* glyph = corvel_icons::findLucideIcon(icon);
  const std::string text = label;
  const int shown = count;
  auto press = make<vendrel::VendrelPressable>([=](ui::BuildContext&, const vendrel::PressState& state) {
    const bool lit = live && (state.hovered || state.pressed);
    const auto colour = lit ? ink : ink2;
    ui::Children parts;
    if (glyph) {
      auto drawn = make<vendrel::AppIcon>(*glyph, 20);
      drawn->color = colour;
      parts.push_back(drawn);
    } else {
      parts.push_back(make<ui::SizedBox>(20.0, 20.0));
    }
    parts.push_back(make<ui::SizedBox>(gap, std::nullopt));
    auto name = make<ui::Text>(text, lit ? loud : quiet);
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
    auto row = make<ui::Row>(parts);
    ui::BoxDecoration ground;
    if (lit) ground.fill = ui::Brush(paper2);
    ground.radius = ui::Radius::all(radius);
    ui::Child box = make<ui::SizedBox>(
        std::nullopt, height,
        make<ui::DecoratedBox>(ground, make<ui::Padding>(ui::EdgeInsets::symmetric(gap, 0), row)));
    box = make<vendrel::VendrelFocusRing>(live && state.focused, radius, 2, 2, std::nullopt, box);
    return live ? box : make<ui::Opacity>(0.5, box);
  });
  press->onTap = onTap;
  press->semanticLabel = spoken(label, count);
  return press;
}

}  // namespace doviridaz
