#include "app/core/shell/unread_badge.h"

#include "app/core/shell/initials.h"
#include "app/core/shell/shell_ink.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/tokens/color.h"

namespace core {

namespace ui = engine::ui;

ui::Child UnreadBadge::build(ui::BuildContext& context) const {
  const ShellInk shell = ShellInk::of(context);
  const double side = shell.rem(1.375);
  ui::BoxDecoration decoration;
  decoration.fill = color;
  if (count <= 0 && !mention) {
    const double dot = shell.rem(0.75);
    decoration.radius = ui::Radius::all(square ? 0 : dot / 2);
    return std::make_shared<ui::SizedBox>(dot, dot, std::make_shared<ui::DecoratedBox>(decoration));
  }
  decoration.radius = ui::Radius::all(square ? 0 : side / 2);
  const double luminance = vendrel::Color{color.r, color.g, color.b, color.a}.luminance();
  ui::TextStyle style =
      shell.text("sm", ink.value_or(luminance > 0.5 ? ui::Color{0, 0, 0, 1} : ui::Color{1, 1, 1, 1}), "bold");
  style.size = 13;
  style.height = 1.15;
  auto label = std::make_shared<ui::Text>(unreadBadgeText(count, mention), style);
  auto pill = std::make_shared<ui::ConstrainedBox>(
      ui::Constraints{side, ui::kInfinity, side, ui::kInfinity},
      std::make_shared<ui::DecoratedBox>(
          decoration, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(shell.space(2) - 1, 0),
                                                    std::make_shared<ui::Center>(label))));
  ui::SemanticsProperties spoken;
  spoken.label = unreadBadgeSpoken(count, mention);
  return std::make_shared<ui::Semantics>(spoken, std::make_shared<ui::ExcludeSemantics>(pill));
}

}  // namespace core
