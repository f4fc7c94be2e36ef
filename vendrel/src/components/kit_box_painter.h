#pragma once

#include <optional>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace vendrel {

namespace ui = engine::ui;

// The kit's general box: outer shadows (never under the box), an outer ring, the fill, a border whose
// bottom edge may be thicker, and a thin line along the inside of the top edge.
struct KitBoxPainter {
  double radius = 0;
  std::optional<ui::Color> fill;
  std::optional<ui::Color> border;
  double borderWidth = 0;
  std::optional<double> bottomWidth;  // none: borderWidth
  std::optional<ui::Color> ring;
  double ringWidth = 0;
  std::vector<ui::BoxShadow> shadows;
  std::optional<ui::Color> inset;
  double insetWidth = 0;
  bool insetInside = false;

  void paint(ui::Canvas& canvas, ui::Size size) const;
  bool operator==(const KitBoxPainter& o) const;
  // A colour is drawn only when given and not fully transparent.
  static bool shows(const std::optional<ui::Color>& c) { return c && c->a > 0; }
};

// A rounded rectangle whose corners may be elliptical: {rx, ry} per corner, clockwise from top left.
struct CornerRadii {
  ui::Offset topLeft, topRight, bottomRight, bottomLeft;
};
ui::Path roundedPath(const ui::Rect& rect, const CornerRadii& radii);

// Paints a KitBoxPainter behind its child, sized by the child.
class KitBox : public ui::StatelessComponent {
 public:
  KitBox(KitBoxPainter painter, ui::Child child) : painter(std::move(painter)), child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  KitBoxPainter painter;
  ui::Child child;
};

}  // namespace vendrel
