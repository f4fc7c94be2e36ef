#include "vendrel/src/components/kit_box_painter.h"

#include <algorithm>
#include <cmath>

#include "vendrel/src/components/css_effects.h"

namespace vendrel {
namespace {

// Control points of a quarter ellipse drawn with one cubic.
constexpr double kKappa = 0.5522847498;

CornerRadii uniform(double r) {
  return {{r, r}, {r, r}, {r, r}, {r, r}};
}

bool sameShadow(const ui::BoxShadow& a, const ui::BoxShadow& b) {
  return a.color == b.color && a.offset == b.offset && a.blur == b.blur && a.spread == b.spread;
}

}  // namespace

ui::Path roundedPath(const ui::Rect& r, const CornerRadii& c) {
  ui::Path p;
  double l = r.left, t = r.top, rt = r.right(), b = r.bottom();
  p.moveTo(l + c.topLeft.x, t);
  p.lineTo(rt - c.topRight.x, t);
  if (c.topRight.x > 0 && c.topRight.y > 0)
    p.cubicTo(rt - c.topRight.x * (1 - kKappa), t, rt, t + c.topRight.y * (1 - kKappa), rt, t + c.topRight.y);
  p.lineTo(rt, b - c.bottomRight.y);
  if (c.bottomRight.x > 0 && c.bottomRight.y > 0)
    p.cubicTo(rt, b - c.bottomRight.y * (1 - kKappa), rt - c.bottomRight.x * (1 - kKappa), b,
              rt - c.bottomRight.x, b);
  p.lineTo(l + c.bottomLeft.x, b);
  if (c.bottomLeft.x > 0 && c.bottomLeft.y > 0)
    p.cubicTo(l + c.bottomLeft.x * (1 - kKappa), b, l, b - c.bottomLeft.y * (1 - kKappa), l,
              b - c.bottomLeft.y);
  p.lineTo(l, t + c.topLeft.y);
  if (c.topLeft.x > 0 && c.topLeft.y > 0)
    p.cubicTo(l, t + c.topLeft.y * (1 - kKappa), l + c.topLeft.x * (1 - kKappa), t, l + c.topLeft.x, t);
  p.close();
  return p;
}

void KitBoxPainter::paint(ui::Canvas& canvas, ui::Size size) const {
  ui::Rect outer{0, 0, size.width, size.height};
  double R = std::clamp(radius, 0.0, std::min(size.width, size.height) / 2);
  double b = borderWidth, bb = bottomWidth.value_or(borderWidth);
  ui::Rect inner = ui::Rect::fromLTRB(b, b, size.width - b, size.height - bb);
  double innerTop = std::max(0.0, R - b), innerBottomY = std::max(0.0, R - bb);
  CornerRadii innerRadii{
      {innerTop, innerTop}, {innerTop, innerTop}, {innerTop, innerBottomY}, {innerTop, innerBottomY}};
  ui::Path outerPath = roundedPath(outer, uniform(R));

  std::vector<ui::BoxShadow> shown;
  for (const ui::BoxShadow& s : shadows)
    if (s.color.a > 0) shown.push_back(s);
  if (!shown.empty()) {
    double extent = 0;
    for (const ui::BoxShadow& s : shown)
      extent = std::max(extent, 2 * s.blur + std::abs(s.spread) + s.offset.distance());
    canvas.save();
    ui::Path outside = roundedPath(outer, uniform(R));
    outside.addRect(outer.inflate(extent + 1));
    outside.evenOdd = true;
    canvas.clipPath(outside);
    for (const ui::BoxShadow& s : shown) {
      ui::Rect moved = outer.shift(s.offset).inflate(s.spread);
      fillBlurred(canvas, roundedPath(moved, uniform(std::max(0.0, R + s.spread))), s.color,
                  s.blur > 0 ? s.blur / 2 : 0);
    }
    canvas.restore();
  }
  if (shows(ring) && ringWidth > 0) {
    ui::Path band = roundedPath(outer.inflate(ringWidth), uniform(R + ringWidth));
    band.addPath(outerPath);
    band.evenOdd = true;
    canvas.fillPath(band, *ring);
  }
  if (shows(fill)) canvas.fillPath(outerPath, *fill);
  if (shows(border) && (b > 0 || bb > 0)) {
    ui::Path band = roundedPath(outer, uniform(R));
    band.addPath(roundedPath(inner, innerRadii));
    band.evenOdd = true;
    canvas.fillPath(band, *border);
  }
  if (shows(inset) && insetWidth > 0) {
    ui::Rect t = insetInside ? inner : outer;
    CornerRadii tr = insetInside ? innerRadii : uniform(R);
    canvas.save();
    canvas.clipPath(roundedPath(t, tr));
    ui::Path band =
        roundedPath(t.inflate(1 + insetWidth), uniform(std::max(tr.topLeft.x, 0.0) + 1 + insetWidth));
    band.addPath(roundedPath(t.shift({0, insetWidth}), tr));
    band.evenOdd = true;
    canvas.fillPath(band, *inset);
    canvas.restore();
  }
}

bool KitBoxPainter::operator==(const KitBoxPainter& o) const {
  if (shadows.size() != o.shadows.size()) return false;
  for (size_t i = 0; i < shadows.size(); ++i)
    if (!sameShadow(shadows[i], o.shadows[i])) return false;
  return radius == o.radius && fill == o.fill && border == o.border && borderWidth == o.borderWidth &&
         bottomWidth == o.bottomWidth && ring == o.ring && ringWidth == o.ringWidth && inset == o.inset &&
         insetWidth == o.insetWidth && insetInside == o.insetInside;
}

ui::Child KitBox::build(ui::BuildContext&) const {
  KitBoxPainter p = painter;
  return std::make_shared<ui::CustomPaint>([p](ui::Canvas& canvas, ui::Size size) { p.paint(canvas, size); },
                                           child);
}

}  // namespace vendrel
