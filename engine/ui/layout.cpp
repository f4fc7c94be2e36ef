#include "engine/ui/layout.h"

#include <cmath>

#include "engine/ui/blurred_mask_cache.h"
#include "engine/ui/image_filters.h"

namespace engine::ui {
namespace {

Size layoutOnly(RenderElement& self, const Constraints& c, Offset at = {}) {
  if (self.childCount() == 0) return c.smallest();
  self.child(0).setOffset(at);
  return self.child(0).layout(c);
}

}  // namespace

Size SizedBox::layout(RenderElement& self, const Constraints& c) const {
  Constraints inner = c;
  if (width) inner.minWidth = inner.maxWidth = std::clamp(*width, c.minWidth, c.maxWidth);
  if (height) inner.minHeight = inner.maxHeight = std::clamp(*height, c.minHeight, c.maxHeight);
  if (self.childCount() == 0) return inner.constrain({width.value_or(0), height.value_or(0)});
  return c.constrain(layoutOnly(self, inner));
}

Size ConstrainedBox::layout(RenderElement& self, const Constraints& c) const {
  return layoutOnly(self, extra.enforce(c));
}

Size Padding::layout(RenderElement& self, const Constraints& c) const {
  if (self.childCount() == 0) return c.constrain({padding.horizontal(), padding.vertical()});
  Size s = layoutOnly(self, c.deflate(padding), {padding.left, padding.top});
  return c.constrain({s.width + padding.horizontal(), s.height + padding.vertical()});
}

double Padding::baseline(const RenderElement& self) const {
  if (self.childCount() == 0) return -1;
  double b = self.child(0).firstBaseline();
  return b < 0 ? b : b + padding.top;
}

Size Align::layout(RenderElement& self, const Constraints& c) const {
  if (self.childCount() == 0) return c.constrain({c.hasBoundedWidth() ? c.maxWidth : 0, c.hasBoundedHeight() ? c.maxHeight : 0});
  Size cs = self.child(0).layout(c.loosen());
  Size s{widthFactor || !c.hasBoundedWidth() ? cs.width * widthFactor.value_or(1) : kInfinity,
         heightFactor || !c.hasBoundedHeight() ? cs.height * heightFactor.value_or(1) : kInfinity};
  s = c.constrain(s);
  self.child(0).setOffset(alignment.along(s, cs));
  return s;
}

Size Flex::layout(RenderElement& self, const Constraints& c) const {
  bool h = axis == Axis::horizontal;
  auto main = [&](Size s) { return h ? s.width : s.height; };
  auto cross = [&](Size s) { return h ? s.height : s.width; };
  double maxMain = h ? c.maxWidth : c.maxHeight;
  double maxCross = h ? c.maxHeight : c.maxWidth;
  auto make = [&](double minM, double maxM, double minC, double maxC) {
    return h ? Constraints{minM, maxM, minC, maxC} : Constraints{minC, maxC, minM, maxM};
  };
  bool stretch = crossAxisAlignment == CrossAxisAlignment::stretch;
  double minC = stretch ? maxCross : 0;
  size_t n = self.childCount();
  std::vector<Size> sizes(n);
  double used = spacing * (n > 0 ? n - 1 : 0), crossMax = 0;
  int totalFlex = 0;
  for (size_t i = 0; i < n; ++i) {
    if (auto* f = dynamic_cast<const Flexible*>(&self.child(i).component()); f && f->flex > 0) {
      totalFlex += f->flex;
      continue;
    }
    sizes[i] = self.child(i).layout(make(0, kInfinity, minC, maxCross));
    used += main(sizes[i]);
    crossMax = std::max(crossMax, cross(sizes[i]));
  }
  double free = maxMain < kInfinity ? std::max(0.0, maxMain - used) : 0;
  for (size_t i = 0; i < n; ++i) {
    auto* f = dynamic_cast<const Flexible*>(&self.child(i).component());
    if (!f || f->flex <= 0) continue;
    double share = maxMain < kInfinity ? free * f->flex / totalFlex : 0;
    sizes[i] = self.child(i).layout(make(f->fit == FlexFit::tight ? share : 0, share, minC, maxCross));
    used += main(sizes[i]);
    crossMax = std::max(crossMax, cross(sizes[i]));
  }
  double mainSize = mainAxisSize == MainAxisSize::max && maxMain < kInfinity ? maxMain : used;
  Size s = c.constrain(h ? Size{mainSize, crossMax} : Size{crossMax, mainSize});
  double left = std::max(0.0, main(s) - used), lead = 0, gap = spacing;
  switch (mainAxisAlignment) {
    case MainAxisAlignment::start: break;
    case MainAxisAlignment::end: lead = left; break;
    case MainAxisAlignment::center: lead = left / 2; break;
    case MainAxisAlignment::spaceBetween: gap += n > 1 ? left / (n - 1) : 0; break;
    case MainAxisAlignment::spaceAround: gap += n ? left / n : 0; lead = n ? left / n / 2 : 0; break;
    case MainAxisAlignment::spaceEvenly: gap += left / (n + 1); lead = left / (n + 1); break;
  }
  double pos = lead;
  for (size_t i = 0; i < n; ++i) {
    double cr = 0, room = cross(s) - cross(sizes[i]);
    switch (crossAxisAlignment) {
      case CrossAxisAlignment::start: case CrossAxisAlignment::stretch: break;
      case CrossAxisAlignment::end: cr = room; break;
      case CrossAxisAlignment::center: cr = room / 2; break;
    }
    self.child(i).setOffset(h ? Offset{pos, cr} : Offset{cr, pos});
    pos += main(sizes[i]) + gap;
  }
  return s;
}

Size Stack::layout(RenderElement& self, const Constraints& c) const {
  Constraints nonPositioned = fit == StackFit::expand ? Constraints::tight(c.biggest()) : fit == StackFit::loose ? c.loosen() : c;
  bool any = false;
  Size s{c.minWidth, c.minHeight};
  for (size_t i = 0; i < self.childCount(); ++i) {
    if (dynamic_cast<const Positioned*>(&self.child(i).component())) continue;
    Size cs = self.child(i).layout(nonPositioned);
    any = true;
    s = {std::max(s.width, cs.width), std::max(s.height, cs.height)};
  }
  s = any ? c.constrain(s) : c.biggest();
  for (size_t i = 0; i < self.childCount(); ++i) {
    Element& e = self.child(i);
    auto* p = dynamic_cast<const Positioned*>(&e.component());
    if (!p) {
      e.setOffset(alignment.along(s, e.size()));
      continue;
    }
    Constraints pc;
    if (p->left && p->right) pc.minWidth = pc.maxWidth = std::max(0.0, s.width - *p->left - *p->right);
    else if (p->width) pc.minWidth = pc.maxWidth = *p->width;
    if (p->top && p->bottom) pc.minHeight = pc.maxHeight = std::max(0.0, s.height - *p->top - *p->bottom);
    else if (p->height) pc.minHeight = pc.maxHeight = *p->height;
    Size cs = e.layout(pc);
    double x = p->left ? *p->left : p->right ? s.width - *p->right - cs.width : alignment.along(s, cs).x;
    double y = p->top ? *p->top : p->bottom ? s.height - *p->bottom - cs.height : alignment.along(s, cs).y;
    e.setOffset({x, y});
  }
  return s;
}

void Stack::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  if (!clip) return self.paintChildren(canvas, origin);
  canvas.save();
  canvas.clipRect(Rect::fromOffsetSize(origin, self.size()));
  self.paintChildren(canvas, origin);
  canvas.restore();
}

Size DecoratedBox::layout(RenderElement& self, const Constraints& c) const {
  if (self.childCount() == 0) return c.biggest().width < kInfinity && c.biggest().height < kInfinity ? c.biggest() : c.smallest();
  return layoutOnly(self, c);
}

void paintShadow(Canvas& canvas, const Rect& rect, const Radius& radius, const BoxShadow& shadow) {
  Rect r = rect.shift(shadow.offset).inflate(shadow.spread);
  double sigma = shadow.blur / 2;
  if (sigma <= 0) {
    canvas.fillRRect(r, radius, shadow.color);
    return;
  }
  // Blur a mask in device pixels, then paint it untransformed.
  cairo_t* cr = canvas.cairo();
  double x1 = r.left, y1 = r.top, x2 = r.right(), y2 = r.bottom();
  cairo_user_to_device(cr, &x1, &y1);
  cairo_user_to_device(cr, &x2, &y2);
  double scale = std::abs(x2 - x1) / std::max(1e-9, r.width);
  double ds = sigma * scale, reach = std::ceil(ds * 3);
  int w = static_cast<int>(std::ceil(std::abs(x2 - x1) + 2 * reach)), h = static_cast<int>(std::ceil(std::abs(y2 - y1) + 2 * reach));
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
  // The mask depends only on the shape, its scale, colour and blur, never on where it lands, so cards that
  // share a shadow share one mask, across frames too.
  const BlurredMaskCache::Recipe recipe{1,
                                        r.width,
                                        r.height,
                                        scale,
                                        radius.topLeft,
                                        radius.topRight,
                                        radius.bottomRight,
                                        radius.bottomLeft,
                                        shadow.color.r,
                                        shadow.color.g,
                                        shadow.color.b,
                                        shadow.color.a,
                                        ds};
  cairo_surface_t* mask = BlurredMaskCache::ofThisThread().obtain(recipe, [&] {
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* mc = cairo_create(made);
    cairo_scale(mc, scale, scale);
    cairo_translate(mc, reach / scale, reach / scale);
    roundedRectPath(mc, {0, 0, r.width, r.height}, radius);
    cairo_set_source_rgba(mc, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a);
    cairo_fill(mc);
    cairo_destroy(mc);
    blurAndFilter(made, ds);
    return made;
  });
  if (!mask) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, mask, std::min(x1, x2) - reach, std::min(y1, y2) - reach);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

void DecoratedBox::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  Rect r = Rect::fromOffsetSize(origin, self.size());
  for (auto& s : decoration.shadows) paintShadow(canvas, r, decoration.radius, s);
  if (decoration.fill) {
    Brush b = *decoration.fill;
    // Gradients are given in the box's own coordinates.
    if (auto* g = std::get_if<LinearGradient>(&b)) g->from = g->from + origin, g->to = g->to + origin;
    if (auto* g = std::get_if<RadialGradient>(&b)) g->center = g->center + origin;
    canvas.fillRRect(r, decoration.radius, b);
  }
  self.paintChildren(canvas, origin);
  if (decoration.borderColor && decoration.borderWidth > 0) {
    double hw = decoration.borderWidth / 2;
    Radius inner = decoration.radius;
    for (double* v : {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft}) *v = std::max(0.0, *v - hw);
    canvas.strokeRRect(r.inflate(-hw), inner, *decoration.borderColor, decoration.borderWidth);
  }
}

void ClipRRect::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  canvas.save();
  canvas.clipRRect(Rect::fromOffsetSize(origin, self.size()), radius);
  self.paintChildren(canvas, origin);
  canvas.restore();
}

bool ClipRRect::hitShapeContains(const RenderElement& self, Offset p) const {
  return Path().addRRect({0, 0, self.size().width, self.size().height}, radius).contains(p);
}

void ClipPath::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  canvas.save();
  canvas.translate(origin);
  canvas.clipPath(clipper(self.size()));
  canvas.translate({-origin.x, -origin.y});
  self.paintChildren(canvas, origin);
  canvas.restore();
}

bool ClipPath::hitShapeContains(const RenderElement& self, Offset p) const { return clipper(self.size()).contains(p); }

void Opacity::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  if (opacity <= 0) return;
  if (opacity >= 1) return self.paintChildren(canvas, origin);
  canvas.saveLayer(opacity);
  self.paintChildren(canvas, origin);
  canvas.restoreLayer();
}

Matrix Transform::childTransform(const RenderElement& self, const Element& child) const {
  Offset o = origin.along(self.size(), {0, 0});
  // child -> around the origin point -> back -> into the parent.
  return Matrix::translation(child.offset() - o).then(matrix).then(Matrix::translation(o));
}

void Transform::paint(RenderElement& self, Canvas& canvas, Offset at) const {
  if (self.childCount() == 0) return;
  canvas.save();
  canvas.translate(at);
  canvas.transform(childTransform(self, self.child(0)));
  self.child(0).paint(canvas, {0, 0});
  canvas.restore();
}

Size CustomPaint::layout(RenderElement& self, const Constraints& c) const {
  if (self.childCount() == 0) return c.constrain(size);
  return layoutOnly(self, c);
}

void CustomPaint::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  if (painter) {
    canvas.save();
    canvas.translate(origin);
    painter(canvas, self.size());
    canvas.restore();
  }
  self.paintChildren(canvas, origin);
  if (foregroundPainter) {
    canvas.save();
    canvas.translate(origin);
    foregroundPainter(canvas, self.size());
    canvas.restore();
  }
}

Size Offstage::layout(RenderElement& self, const Constraints& c) const {
  Size s = layoutOnly(self, c);
  return offstage ? c.smallest() : s;
}

void BackdropFilter::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  Rect r = Rect::fromOffsetSize(origin, self.size());
  canvas.save();
  canvas.clipRRect(r, radius);
  canvas.backdropFilter(r, sigma, matrix);
  canvas.restore();
  self.paintChildren(canvas, origin);
}

}  // namespace engine::ui
