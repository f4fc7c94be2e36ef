#include "vendrel/src/components/vendrel_anchored.h"

#include "engine/ui/ui_root.h"

namespace vendrel {
namespace {

struct AnchoredData : ui::RenderData {
  std::shared_ptr<const VendrelAnchor> anchor;
  Placement placement = Placement::bottom;
  double offset = 0;
  std::optional<AnchorRect> lastRect;
  std::optional<AnchoredPosition> lastPosition;
  std::optional<Placement> reportedPlacement;
  std::optional<double> reportedArrow;
  // Expires with the element: a report due after it is gone is not made.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// A new anchor, placement or gap forgets the last report, so the next placement is reported again.
void refresh(const VendrelAnchored& c, AnchoredData& d) {
  bool same = d.anchor && c.anchor && (d.anchor == c.anchor || d.anchor->equals(*c.anchor));
  if (same && d.placement == c.placement && d.offset == c.offset) return;
  d.anchor = c.anchor;
  d.placement = c.placement;
  d.offset = c.offset;
  d.reportedPlacement.reset();
  d.reportedArrow.reset();
}

}  // namespace

std::unique_ptr<ui::RenderData> VendrelAnchored::createData() const { return std::make_unique<AnchoredData>(); }

ui::Size VendrelAnchored::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  refresh(*this, self.data<AnchoredData>());
  ui::Size panel;
  if (self.childCount() > 0) panel = self.child(0).layout(panelConstraints.enforce(ui::Constraints{}.loosen()));
  ui::Size own = c.biggest();
  if (!c.hasBoundedWidth()) own.width = panel.width;
  if (!c.hasBoundedHeight()) own.height = panel.height;
  return own;
}

void VendrelAnchored::paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const {
  auto& d = self.data<AnchoredData>();
  refresh(*this, d);
  if (self.childCount() == 0) return;
  ui::Element& panel = self.child(0);
  if (panel.hasSize()) {
    std::optional<AnchorRect> rect;
    if (anchor) {
      if (auto global = anchor->rect()) {
        ui::Matrix toLocal;
        if (self.globalTransform().invert(toLocal)) {
          ui::Offset tl = toLocal.apply(global->topLeft());
          ui::Offset br = toLocal.apply({global->right(), global->bottom()});
          rect = AnchorRect{tl.x, tl.y, br.x, br.y};
        }
      }
    }
    if (!rect) rect = d.lastRect;
    if (rect) {
      d.lastRect = rect;
      ui::Size own = self.size();
      AnchoredPosition position = computeAnchoredPosition(rightToLeft, {panel.size().width, panel.size().height},
                                                          placement, *rect, {own.width, own.height}, offset);
      if (panel.offset() != ui::Offset{position.x, position.y}) panel.setOffset({position.x, position.y});
      double arrow = projectArrowOffset(*rect, position);
      d.lastPosition = position.withArrowOffset(arrow);
      if (d.reportedPlacement != position.placement || d.reportedArrow != arrow) {
        d.reportedPlacement = position.placement;
        d.reportedArrow = arrow;
        std::weak_ptr<int> alive = d.alive;
        AnchoredPosition report = *d.lastPosition;
        auto callback = onPosition;
        self.root().addPostFrameCallback([alive, report, callback] {
          if (!alive.expired() && callback) callback(report);
        });
      }
    }
  }
  self.paintChild(0, canvas, origin);
}

}  // namespace vendrel
