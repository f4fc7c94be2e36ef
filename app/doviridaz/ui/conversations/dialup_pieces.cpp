#include "app/doviridaz/ui/conversations/dialup_pieces.h"

#include <algorithm>

#include "app/core/shell/dialup_colors.h"
#include "app/core/shell/shell_ink.h"
#include "engine/ui/canvas.h"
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

// One ring of bevel: `topLeft` along the top and left edges, `bottomRight` along the others.
ui::Child ring(ui::Color topLeft, ui::Color bottomRight, ui::Child child) {
  return make<ui::CustomPaint>(
      [topLeft, bottomRight](ui::Canvas& canvas, ui::Size size) {
        canvas.fillRect({0, 0, size.width, 1}, ui::Brush(topLeft));
        canvas.fillRect({0, 0, 1, size.height}, ui::Brush(topLeft));
        canvas.fillRect({0, size.height - 1, size.width, 1}, ui::Brush(bottomRight));
        canvas.fillRect({size.width - 1, 0, 1, size.height}, ui::Brush(bottomRight));
      },
      make<ui::Padding>(ui::EdgeInsets::all(1), std::move(child)));
}

}  // namespace

ui::Child sunkenPanel(const vendrel::Tokens& tokens, ui::Child child, int rings) {
  const auto colors = core::DialupColors::of(tokens);
  ui::Child inside = make<ui::ColoredBox>(colors.paper, std::move(child));
  for (int i = 0; i < rings; ++i)
    inside =
        i == 0 ? ring(colors.bevelDark, colors.chrome, inside) : ring(colors.bevelLo, colors.bevelHi, inside);
  return inside;
}

ui::Child raisedButton(const vendrel::Tokens& tokens, const std::string& label, std::function<void()> action,
                       double minWidth, double height) {
  const auto colors = core::DialupColors::of(tokens);
  const bool live = static_cast<bool>(action);
  vendrel::TextOptions options;
  options.weight = "regular";
  auto style = vendrel::toUi(tokens.textAt(13, options));
  style.color = live ? colors.onChrome : colors.ink4;
  auto button =
      make<vendrel::VendrelPressable>([colors, style, label, minWidth, height](
                                          ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        auto face = make<ui::ColoredBox>(colors.chrome,
                                         make<ui::Padding>(ui::EdgeInsets::symmetric(12, 0),
                                                           make<ui::Center>(make<ui::Text>(label, style))));
        // Pressed, the bevel turns inside out.
        ui::Child inner = press.pressed ? ring(colors.bevelLo, colors.bevelHi, face)
                                        : ring(colors.bevelHi, colors.bevelLo, face);
        ui::Child outer = press.pressed ? ring(colors.bevelDark, colors.chrome, inner)
                                        : ring(colors.chrome, colors.bevelDark, inner);
        return make<ui::ConstrainedBox>(ui::Constraints{minWidth, ui::kInfinity, height, height}, outer);
      });
  button->onTap = std::move(action);
  button->semanticLabel = label;
  return button;
}

ui::Child raisedIconButton(const vendrel::Tokens& tokens, const std::string& icon, const std::string& label,
                           std::function<void()> action, double width, double height) {
  const auto colors = core::DialupColors::of(tokens);
  const bool live = static_cast<bool>(action);
  const ui::Color ink = live ? colors.onChrome : colors.ink4;
  auto button = make<vendrel::VendrelPressable>(
      [colors, ink, icon, width, height](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        auto glyph =
            make<vendrel::AppIcon>(core::iconNamed(icon), std::min(20.0, std::min(width, height) - 8));
        glyph->color = vendrel::Color{ink.r, ink.g, ink.b, ink.a};
        ui::Child inside = make<ui::Center>(glyph);
        if (press.focused) {
          // The retro chrome marks focus with a dotted rectangle inside the face, as its push buttons do.
          inside = make<ui::CustomPaint>(
              [ink](ui::Canvas& canvas, ui::Size size) {
                for (double x = 3; x < size.width - 3; x += 2) {
                  canvas.fillRect({x, 3, 1, 1}, ui::Brush(ink));
                  canvas.fillRect({x, size.height - 4, 1, 1}, ui::Brush(ink));
                }
                for (double y = 3; y < size.height - 3; y += 2) {
                  canvas.fillRect({3, y, 1, 1}, ui::Brush(ink));
                  canvas.fillRect({size.width - 4, y, 1, 1}, ui::Brush(ink));
                }
              },
              inside);
        }
        auto face = make<ui::ColoredBox>(colors.chrome, inside);
        ui::Child inner = press.pressed ? ring(colors.bevelLo, colors.bevelHi, face)
                                        : ring(colors.bevelHi, colors.bevelLo, face);
        ui::Child outer = press.pressed ? ring(colors.bevelDark, colors.chrome, inner)
                                        : ring(colors.chrome, colors.bevelDark, inner);
        return make<ui::SizedBox>(width, height, outer);
      });
  button->onTap = std::move(action);
  button->semanticLabel = label;
  return button;
}

}  // namespace doviridaz
