#include "app/settings/lock/lock_button.h"

#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

ui::Child LockButton::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const bool enabled = static_cast<bool>(onTap);
  const vendrel::Color ink = primary ? tokens.color("vendrel-accent-contrast") : tokens.color("app-ink");
  const std::string caption = label;
  const std::string iconName = icon;
  const bool filled = primary;
  const double fixedWidth = width;
  auto pressable =
      make<vendrel::VendrelPressable>([&tokens, ink, caption, iconName, filled, enabled, fixedWidth](
                                          ui::BuildContext&, const vendrel::PressState& press) {
        PageTextOptions textOptions;
        textOptions.color = ink;
        textOptions.weight = "semibold";
        auto content = make<ui::Row>(
            ui::Children{settingsIcon(iconName, 18, ink), make<ui::SizedBox>(tokens.space(2), std::nullopt),
                         make<ui::Text>(caption, pageText(tokens, "md", textOptions))});
        content->mainAxisSize = ui::MainAxisSize::min;
        content->mainAxisAlignment = ui::MainAxisAlignment::center;
        ui::BoxDecoration look;
        look.radius = ui::Radius::all(tokens.radius("full"));
        if (filled) {
          look.fill = ui::Brush{uiColor(tokens, "vendrel-accent-solid")};
          if (press.pressed) look.fill = ui::Brush{uiColor(tokens, "vendrel-accent-text")};
        } else {
          look.borderColor = uiColor(tokens, "app-rule");
          look.borderWidth = 1;
          if (press.pressed) look.fill = ui::Brush{uiColor(tokens, "app-paper-3")};
        }
        ui::Child box = make<ui::DecoratedBox>(
            look, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(4), tokens.space(3)), content));
        if (fixedWidth > 0) box = make<ui::SizedBox>(fixedWidth, std::nullopt, box);
        return make<ui::Opacity>(enabled ? 1.0 : 0.45, box);
      });
  pressable->onTap = onTap;
  pressable->semanticLabel = label;
  return pressable;
}

}  // namespace settings
