#include "app/core/state/system_bars.h"

#include "vendrel/src/components/vendrel_theme.h"

namespace core {

engine::ui::Child SystemBars::build(engine::ui::BuildContext& context) const {
  SystemBarsStyle style;
  if (const auto tokens = vendrel::VendrelTheme::maybeOf(context)) {
    const auto theme = tokens->attrs().find("theme");
    style.lightIcons = theme != tokens->attrs().end() && theme->second == "dark";
  }
  return std::make_shared<SystemBarsAnnotation>(style, child);
}

}  // namespace core
