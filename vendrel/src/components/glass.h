#pragma once

#include <optional>

#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "vendrel/src/logic/anchored_position.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// The text style of everything shown in a floating panel.
ui::TextStyle vendrelPanelTextStyle(const Tokens& tokens);

// The popover's glass: the arrow outline, a soft dark underlay, the frosted fill and a hairline edge.
class VendrelArrowGlass : public ui::StatelessComponent {
 public:
  VendrelArrowGlass(std::optional<Placement> placement, std::optional<double> arrowOffset, ui::Child child)
      : placement(placement), arrowOffset(arrowOffset), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::optional<Placement> placement;
  std::optional<double> arrowOffset;
  ui::Child child;
};

// The menu panel's glass: rounded, shadowed outside, frosted, inset-lit and bordered; it fades itself
// with the panel's presence.
class VendrelMenuGlass : public ui::StatelessComponent {
 public:
  explicit VendrelMenuGlass(ui::Child child) : child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  ui::Child child;
};

}  // namespace vendrel
