#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/backdrop_memo.h"
#include "engine/ui/blurred_mask_cache.h"
#include "engine/ui/text.h"

namespace engine::ui {

Path& Path::moveTo(double x, double y) {
  cmds_.push_back({Op::move, {x, y}});
  current_ = {x, y};
  return *this;
}
Path& Path::lineTo(double x, double y) {
  cmds_.push_back({Op::line, {x, y}});
  current_ = {x, y};
  return *this;
}
Path& Path::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  cmds_.push_back({Op::cubic, {x1, y1, x2, y2, x3, y3}});
  current_ = {x3, y3};
  return *this;
}
Path& Path::quadTo(double x1, double y1, double x2, double y2) {
  Offset p0 = current_;
  return cubicTo(p0.x + 2.0 / 3 * (x1 - p0.x), p0.y + 2.0 / 3 * (y1 - p0.y), x2 + 2.0 / 3 * (x1 - x2),
                 y2 + 2.0 / 3 * (y1 - y2), x2, y2);
}
Path& Path::arc(double cx, double cy, double r, double a0, double a1) {
  cmds_.push_back({Op::arc, {cx, cy, r, a0, a1}});
  current_ = {cx + r * std::cos(a1), cy + r * std::sin(a1)};
  return *this;
}
Path& Path::close() {
  cmds_.push_back({Op::close, {}});
  return *this;
}
Path& Path::addRect(const Rect& r) {
  return moveTo(r.left, r.top).lineTo(r.right(), r.top).lineTo(r.right(), r.bottom()).lineTo(r.left, r.bottom()).close();
}
Path& Path::addRRect(const Rect& r, const Radius& rad) {
  auto cl = [&](double v) { return std::clamp(v, 0.0, std::min(r.width, r.height) / 2); };
  double tl = cl(rad.topLeft), tr = cl(rad.topRight), br = cl(rad.bottomRight), bl = cl(rad.bottomLeft);
  moveTo(r.left + tl, r.top);
  lineTo(r.right() - tr, r.top);
  if (tr > 0) arc(r.right() - tr, r.top + tr, tr, -M_PI / 2, 0);
  lineTo(r.right(), r.bottom() - br);
  if (br > 0) arc(r.right() - br, r.bottom() - br, br, 0, M_PI / 2);
  lineTo(r.left + bl, r.bottom());
  if (bl > 0) arc(r.left + bl, r.bottom() - bl, bl, M_PI / 2, M_PI);
  lineTo(r.left, r.top + tl);
  if (tl > 0) arc(r.left + tl, r.top + tl, tl, M_PI, 3 * M_PI / 2);
  return close();
}
Path& Path::addOval(const Rect& r) {
  // Four cubic quarters; circles are the common case and this keeps the path affine-free.
  const double k = 0.5522847498;
  double cx = r.left + r.width / 2, cy = r.top + r.height / 2, rx = r.width / 2, ry = r.height / 2;
  moveTo(cx + rx, cy);
  cubicTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  cubicTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  cubicTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  cubicTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
  return close();
}
Path& Path::addPath(const Path& p, Offset at) {
  for (Cmd c : p.cmds_) {
    if (c.op == Op::arc) {
      c.v[0] += at.x;
      c.v[1] += at.y;
    } else if (c.op != Op::close) {
      for (int i = 0; i < 6; i += 2) {
        c.v[i] += at.x;
        c.v[i + 1] += at.y;
      }
    }
    cmds_.push_back(c);
  }
  return *this;
}

void Path::apply(cairo_t* cr) const {
  cairo_new_path(cr);
  for (const Cmd& c : cmds_) {
    switch (c.op) {
      case Op::move: cairo_move_to(cr, c.v[0], c.v[1]); break;
      case Op::line: cairo_line_to(cr, c.v[0], c.v[1]); break;
      case Op::cubic: cairo_curve_to(cr, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]); break;
      case Op::arc: cairo_arc(cr, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4]); break;
      case Op::close: cairo_close_path(cr); break;
    }
  }
  cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

namespace {
cairo_t* scratch() {
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = cairo_create(s);
  return cr;
}
}  // namespace

bool Path::contains(Offset p) const {
  cairo_t* cr = scratch();
  apply(cr);
  return cairo_in_fill(cr, p.x, p.y);
}

Rect Path::bounds() const {
  cairo_t* cr = scratch();
  apply(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  return Rect::fromLTRB(x1, y1, x2, y2);
}

void Path::appendShape(std::vector<double>& out) const {
  out.reserve(out.size() + 2 + cmds_.size() * 7);
  out.push_back(evenOdd ? 1 : 0);
  out.push_back(static_cast<double>(cmds_.size()));
  for (const Cmd& c : cmds_) {
    out.push_back(static_cast<double>(c.op));
    out.insert(out.end(), std::begin(c.v), std::end(c.v));
  }
}

void roundedRectPath(cairo_t* cr, const Rect& r, const Radius& radius) {
  if (radius.isZero()) {
    cairo_new_path(cr);
    cairo_rectangle(cr, r.left, r.top, r.width, r.height);
    return;
  }
  Path().addRRect(r, radius).apply(cr);
}

void Canvas::clipRect(const Rect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.width, r.height);
  cairo_clip(cr_);
}

void Canvas::clipRRect(const Rect& r, const Radius& radius) {
  roundedRectPath(cr_, r, radius);
  cairo_clip(cr_);
}

void Canvas::clipPath(const Path& p) {
  p.apply(cr_);
  cairo_clip(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Canvas::saveLayer(double opacity) {
  cairo_push_group(cr_);
  layerOpacity_.push_back(opacity);
}

void Canvas::restoreLayer() {
  double a = layerOpacity_.back();
  layerOpacity_.pop_back();
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, std::clamp(a, 0.0, 1.0));
}

void Canvas::setBrush(const Brush& brush) {
  if (auto* c = std::get_if<Color>(&brush)) {
    cairo_set_source_rgba(cr_, c->r, c->g, c->b, c->a);
    return;
  }
  cairo_pattern_t* p;
  const std::vector<GradientStop>* stops;
  if (auto* g = std::get_if<LinearGradient>(&brush)) {
    p = cairo_pattern_create_linear(g->from.x, g->from.y, g->to.x, g->to.y);
    stops = &g->stops;
  } else {
    auto& rg = std::get<RadialGradient>(brush);
    p = cairo_pattern_create_radial(rg.center.x, rg.center.y, 0, rg.center.x, rg.center.y, rg.radius);
    stops = &rg.stops;
  }
  for (auto& s : *stops) cairo_pattern_add_color_stop_rgba(p, s.position, s.color.r, s.color.g, s.color.b, s.color.a);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr_, p);
  cairo_pattern_destroy(p);
}

namespace {

// Gradient fills of at least this many device pixels are kept as images: a window-sized gradient cost more
// to evaluate than everything else in a frame, and backgrounds are the same from frame to frame.
constexpr double kKeptGradientPixels = 256.0 * 256.0;

void appendStops(BlurredMaskCache::Recipe& recipe, const std::vector<GradientStop>& stops) {
  for (const GradientStop& stop : stops) {
    recipe.insert(recipe.end(), {stop.position, stop.color.r, stop.color.g, stop.color.b, stop.color.a});
  }
}

}  // namespace

// The gradient is drawn once into an image over the fill's device pixels, under the same transform, and the
// shape is filled from that image at whole-pixel offsets: the same pixels, without evaluating the gradient.
bool Canvas::fillFromKeptGradient(const Rect& r, const Radius& radius, const Brush& brush) {
  if (std::holds_alternative<Color>(brush)) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  double xs[4] = {r.left, r.right(), r.left, r.right()}, ys[4] = {r.top, r.top, r.bottom(), r.bottom()};
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr_, &xs[i], &ys[i]);
    x1 = std::min(x1, xs[i]), y1 = std::min(y1, ys[i]), x2 = std::max(x2, xs[i]), y2 = std::max(y2, ys[i]);
  }
  if (!(x2 - x1 < 8192 && y2 - y1 < 8192) || (x2 - x1) * (y2 - y1) < kKeptGradientPixels) return false;
  const double ix = std::floor(x1), iy = std::floor(y1);
  const int width = static_cast<int>(std::ceil(x2) - ix), height = static_cast<int>(std::ceil(y2) - iy);
  BlurredMaskCache::Recipe recipe{3, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, r.left, r.top, r.width, r.height};
  if (auto* linear = std::get_if<LinearGradient>(&brush)) {
    recipe.insert(recipe.end(), {0, linear->from.x, linear->from.y, linear->to.x, linear->to.y});
    appendStops(recipe, linear->stops);
  } else {
    auto& radial = std::get<RadialGradient>(brush);
    recipe.insert(recipe.end(), {1, radial.center.x, radial.center.y, radial.radius});
    appendStops(recipe, radial.stops);
  }
  cairo_surface_t* image = BlurredMaskCache::ofThisThread().obtain(recipe, [&] {
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* ic = cairo_create(made);
    cairo_translate(ic, -ix, -iy);
    cairo_transform(ic, &m);
    Canvas inner(ic);
    inner.setBrush(brush);
    cairo_paint(ic);
    cairo_destroy(ic);
    return made;
  });
  if (!image) return false;
  roundedRectPath(cr_, r, radius);
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, image, ix, iy);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
  return true;
}

void Canvas::fillRect(const Rect& r, const Brush& brush) {
  if (fillFromKeptGradient(r, {}, brush)) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.left, r.top, r.width, r.height);
  setBrush(brush);
  cairo_fill(cr_);
}

void Canvas::fillRRect(const Rect& r, const Radius& radius, const Brush& brush) {
  if (fillFromKeptGradient(r, radius, brush)) return;
  roundedRectPath(cr_, r, radius);
  setBrush(brush);
  cairo_fill(cr_);
}

void Canvas::strokeRRect(const Rect& r, const Radius& radius, const Brush& brush, double width) {
  roundedRectPath(cr_, r, radius);
  setBrush(brush);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::fillPath(const Path& p, const Brush& brush) {
  p.apply(cr_);
  setBrush(brush);
  cairo_fill(cr_);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Canvas::strokePath(const Path& p, const Brush& brush, double width) {
  p.apply(cr_);
  setBrush(brush);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void Canvas::drawParagraph(const Paragraph& p, Offset at) { p.paint(cr_, at); }

void Canvas::drawImage(cairo_surface_t* image, const Rect& dst, double opacity) {
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  if (w <= 0 || h <= 0) return;
  save();
  cairo_translate(cr_, dst.left, dst.top);
  cairo_scale(cr_, dst.width / w, dst.height / h);
  cairo_set_source_surface(cr_, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr_, 0, 0, w, h);
  cairo_clip(cr_);
  cairo_paint_with_alpha(cr_, opacity);
  restore();
}

void Canvas::drawKeptImage(cairo_surface_t* image, const Rect& dst, std::vector<double> recipe) {
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  if (w <= 0 || h <= 0) return;
  double xs[4] = {dst.left, dst.right(), dst.left, dst.right()}, ys[4] = {dst.top, dst.top, dst.bottom(), dst.bottom()};
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr_, &xs[i], &ys[i]);
    x1 = std::min(x1, xs[i]), y1 = std::min(y1, ys[i]), x2 = std::max(x2, xs[i]), y2 = std::max(y2, ys[i]);
  }
  if (!(x2 - x1 < 4096 && y2 - y1 < 4096)) return drawImage(image, dst);
  const double ix = std::floor(x1), iy = std::floor(y1);
  const int width = static_cast<int>(std::ceil(x2) - ix), height = static_cast<int>(std::ceil(y2) - iy);
  // Only the transform's offset within a device pixel matters to the picture, so the same shadow at another
  // whole-pixel place finds it too.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  m.x0 -= ix;
  m.y0 -= iy;
  recipe.insert(recipe.end(), {4, m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, dst.left, dst.top, dst.width, dst.height,
                               static_cast<double>(width), static_cast<double>(height)});
  cairo_surface_t* kept = BlurredMaskCache::ofThisThread().obtain(recipe, [&] {
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* ic = cairo_create(made);
    cairo_set_matrix(ic, &m);
    Canvas(ic).drawImage(image, dst);
    cairo_destroy(ic);
    return made;
  });
  if (!kept) return;
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, kept, ix, iy);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(kept);
}

void Canvas::backdropFilter(const Rect& rect, double sigma, const std::optional<ColorMatrix>& matrix) {
  cairo_surface_t* target = cairo_get_group_target(cr_);
  cairo_surface_flush(target);
  cairo_surface_t* image = cairo_surface_map_to_image(target, nullptr);
  if (!image) return;
  // The area in device pixels, widened by the blur's reach so edges take in their surroundings.
  double x1 = rect.left, y1 = rect.top, x2 = rect.right(), y2 = rect.bottom();
  cairo_user_to_device(cr_, &x1, &y1);
  cairo_user_to_device(cr_, &x2, &y2);
  double gx, gy;
  cairo_surface_get_device_offset(target, &gx, &gy);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(target, &sx, &sy);
  double devSigma = sigma * std::abs((x2 - x1) / std::max(1e-9, rect.width));
  double reach = std::ceil(devSigma * 3);
  int W = cairo_image_surface_get_width(image), H = cairo_image_surface_get_height(image);
  int l = std::clamp(static_cast<int>(std::floor(std::min(x1, x2) + gx - reach)), 0, W);
  int t = std::clamp(static_cast<int>(std::floor(std::min(y1, y2) + gy - reach)), 0, H);
  int r = std::clamp(static_cast<int>(std::ceil(std::max(x1, x2) + gx + reach)), 0, W);
  int b = std::clamp(static_cast<int>(std::ceil(std::max(y1, y2) + gy + reach)), 0, H);
  if (r <= l || b <= t) {
    cairo_surface_unmap_image(target, image);
    return;
  }
  ReducedBlur blur{nullptr, 1};
  if (cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
    // A kept blur may come already scaled up when painting it back is a whole-pixel move in device space,
    // where copying those pixels puts down exactly what scaling on the way would.
    const bool wholePixels = sx == 1 && sy == 1 && gx == std::floor(gx) && gy == std::floor(gy);
    blur = BackdropMemo::ofThisThread().blurred(image, {l, t, r - l, b - t}, devSigma, matrix, wholePixels);
    cairo_surface_unmap_image(target, image);
  } else {
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r - l, b - t);
    cairo_t* pc = cairo_create(part);
    cairo_set_operator(pc, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(pc, image, -l, -t);
    cairo_paint(pc);
    cairo_destroy(pc);
    cairo_surface_unmap_image(target, image);
    blurAndFilter(part, devSigma, matrix ? &*matrix : nullptr);
    blur = {part, 1};
  }
  // Paint back in device space, inside the caller's clip and the rect; a blur kept at a lower resolution is
  // scaled up as it is painted.
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.left, rect.top, rect.width, rect.height);
  cairo_clip(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_translate(cr_, l - gx, t - gy);
  if (blur.reduce > 1) cairo_scale(cr_, blur.reduce, blur.reduce);
  cairo_set_source_surface(cr_, blur.image, 0, 0);
  if (blur.reduce > 1) {
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  }
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(blur.image);
}

}  // namespace engine::ui
