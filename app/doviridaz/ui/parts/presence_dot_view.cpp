#include "app/doviridaz/ui/parts/presence_dot_view.h"

#include <algorithm>

#include "app/doviridaz/presence/presence_dot.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

ui::Color argb(std::uint32_t v) {
  return ui::Color::rgb(v & 0xFFFFFF, ((v >> 24) & 0xFF) / 255.0);
}

}  // namespace

ui::Child PresenceDot::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const vendrel::Color bgColor = tokens.color("vendrel-bg");
  const ui::Color bg{bgColor.r, bgColor.g, bgColor.b, bgColor.a};
  const PresenceDotLook look = presenceDotLook(presence, size);
  const double barRadius = tokens.lenOf("0.125rem");
  const double d = size;
  auto paint = std::make_shared<ui::CustomPaint>(
      [look, bg, d, barRadius](ui::Canvas& canvas, ui::Size) {
        const double r = d / 2;
        canvas.fillPath(ui::Path().addOval({0, 0, d, d}), bg);
        const double b = std::min(look.border, r);
        const ui::Rect inner{b, b, d - 2 * b, d - 2 * b};
        if (inner.width <= 0) return;
        canvas.save();
        canvas.clipPath(ui::Path().addOval(inner));
        canvas.fillRect(inner, argb(look.fill));
        if (look.mark == PresenceDotLook::Mark::bar) {
          const ui::Rect bar{r - look.markWidth / 2, r - look.markHeight / 2, look.markWidth,
                             look.markHeight};
          canvas.fillRRect(bar, ui::Radius::all(std::min(barRadius, look.markHeight / 2)), bg);
        } else if (look.mark == PresenceDotLook::Mark::crescent) {
          const double cx = r + look.markX * r, cy = r + look.markY * r, cr = look.markWidth / 2;
          canvas.fillPath(ui::Path().addOval({cx - cr, cy - cr, 2 * cr, 2 * cr}), bg);
        }
        canvas.restore();
      },
      nullptr, ui::Size{d, d});
  ui::SemanticsProperties node;
  node.role = ui::SemanticsRole::image;
  node.label = look.label;
  return ui::keyed(ui::Key(look.key), std::make_shared<ui::Semantics>(node, paint));
}

}  // namespace doviridaz
