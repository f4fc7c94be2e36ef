#pragma once

#include <functional>
#include <memory>

#include "engine/ui/render_component.h"
#include "vendrel/src/components/vendrel_anchor.h"
#include "vendrel/src/logic/anchored_position.h"

namespace vendrel {

namespace ui = engine::ui;

// Fills its overlay layer, lays the panel out with panel constraints, and places it against the anchor
// every time it paints. The whole tree is painted on every frame, so a moving anchor is followed without
// frame callbacks of its own. The position is reported after a frame in which the placement or the arrow
// offset changed.
class VendrelAnchored : public ui::RenderComponent {
 public:
  VendrelAnchored(std::shared_ptr<const VendrelAnchor> anchor, Placement placement, double offset,
                  ui::Constraints panelConstraints, std::function<void(const AnchoredPosition&)> onPosition,
                  bool rightToLeft, ui::Child panel)
      : RenderComponent({std::move(panel)}), anchor(std::move(anchor)), placement(placement), offset(offset),
        panelConstraints(panelConstraints), onPosition(std::move(onPosition)), rightToLeft(rightToLeft) {}

  std::shared_ptr<const VendrelAnchor> anchor;
  Placement placement;
  double offset;
  ui::Constraints panelConstraints;
  std::function<void(const AnchoredPosition&)> onPosition;
  bool rightToLeft;
  double padding = kScreenMargin;  // placement always keeps the 8 px margin

  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
  void paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const override;
  std::unique_ptr<ui::RenderData> createData() const override;
};

}  // namespace vendrel
