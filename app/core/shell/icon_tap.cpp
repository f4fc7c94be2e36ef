#include "app/core/shell/icon_tap.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/pressable.h"

namespace core {

namespace ui = engine::ui;

ui::Child IconTap::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  const bool disabled = !onTap;
  const double diameter = box.value_or(ink.rem(2.75));
  auto pressable = std::make_shared<vendrel::VendrelPressable>(
      [this, ink, disabled, diameter](ui::BuildContext&, const vendrel::PressState& press) -> ui::Child {
        ui::Color iconColor = filled ? (disabled ? ink.ink3 : ink.onAccent)
                                     : color.value_or(press.pressed ? ink.ink3 : ink.ink);
        std::optional<ui::Color> disc;
        if (filled)
          disc = disabled ? ink.paper3 : ink.accent;
        else if (press.pressed)
          disc = ink.paper3;
        auto glyph = std::make_shared<vendrel::AppIcon>(iconNamed(icon), size);
        glyph->color = vendrel::Color{iconColor.r, iconColor.g, iconColor.b, iconColor.a};
        glyph->filled = true;
        ui::BoxDecoration decoration;
        if (disc) decoration.fill = *disc;
        decoration.radius = ui::Radius::all(diameter / 2);
        ui::Child content = std::make_shared<ui::SizedBox>(
            diameter, diameter,
            std::make_shared<ui::DecoratedBox>(decoration, std::make_shared<ui::Center>(glyph)));
        if (disabled && !filled) content = std::make_shared<ui::Opacity>(0.4, content);
        return std::make_shared<vendrel::VendrelFocusRing>(press.focused, diameter / 2, 2, 2, std::nullopt,
                                                           content);
      });
  pressable->onTap = onTap;
  pressable->semanticLabel = Words::instance().say(label);
  pressable->focusable = !disabled;
  return pressable;
}

}  // namespace core
