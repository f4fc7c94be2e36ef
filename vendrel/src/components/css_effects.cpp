#include "vendrel/src/components/css_effects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ui/blurred_mask_cache.h"
#include "engine/ui/image_filters.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

double clampRadius(double radius, ui::Size size) {
  return std::max(0.0, std::min(radius, std::min(size.width, size.height) / 2));
}

ui::Radius grown(double r, double by) { return ui::Radius::all(std::max(0.0, r + by)); }

}  // namespace

std::vector<CssShadow> cssShadowsOf(const Tokens& tokens, std::string_view value) {
  return evalShadows(tokens.resolve(value), tokens.css());
}

void fillBlurred(ui::Canvas& canvas, const ui::Path& path, const ui::Color& color, double sigma) {
  if (sigma <= 0) {
    canvas.fillPath(path, color);
    return;
  }
  // Paint the shape into an image at device resolution with room for the blur, blur it, composite it.
  double dx = 1, dy = 0;
  cairo_user_to_device_distance(canvas.cairo(), &dx, &dy);
  double scale = std::hypot(dx, dy);
  if (!(scale > 0)) scale = 1;
  // A wide blur has no detail to keep: blur a smaller copy (at most 4 image pixels of deviation) and let
  // the scaled-up drawing smooth it.
  if (sigma * scale > 4) scale = 4 / sigma;
  ui::Rect b = path.bounds().inflate(sigma * 3 + 1);
  int w = std::max(1, static_cast<int>(std::ceil(b.width * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(b.height * scale)));
  if (static_cast<long>(w) * h > 16L * 1024 * 1024) {
    canvas.fillPath(path, color);
    return;
  }
  // Shadows repeat across components and frames: the blurred image is kept by everything that shapes it.
  ui::BlurredMaskCache::Recipe recipe{2, scale, sigma, color.r, color.g, color.b, color.a};
  path.appendShape(recipe);
  cairo_surface_t* img = ui::BlurredMaskCache::ofThisThread().obtain(recipe, [&] {
    cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* ic = cairo_create(made);
    cairo_scale(ic, scale, scale);
    cairo_translate(ic, -b.left, -b.top);
    ui::Canvas inner(ic);
    inner.fillPath(path, color);
    cairo_destroy(ic);
    ui::gaussianBlur(made, sigma * scale, sigma * scale);
    cairo_surface_mark_dirty(made);
    return made;
  });
  if (!img) return;
  canvas.drawKeptImage(img, {b.left, b.top, w / scale, h / scale}, std::move(recipe));
  cairo_surface_destroy(img);
}

void paintOuterShadows(ui::Canvas& canvas, ui::Size size, double radius, const std::vector<BoxShadow>& layers) {
  if (layers.empty()) return;
  double r = clampRadius(radius, size);
  ui::Rect box{0, 0, size.width, size.height};
  double e = 0;
  for (const BoxShadow& s : layers) {
    e = std::max(e, std::hypot(s.dx, s.dy) + std::abs(s.spread) + 2 * s.blurRadius + 1);
  }
  canvas.save();
  ui::Path ring;
  ring.evenOdd = true;
  ring.addRect(box.inflate(e));
  ring.addRRect(box, ui::Radius::all(r));
  canvas.clipPath(ring);
  for (const BoxShadow& s : layers) {
    ui::Path shape;
    shape.addRRect(box.shift({s.dx, s.dy}).inflate(s.spread), grown(r, s.spread));
    double sigma = s.blurRadius > 0 ? s.blurRadius * 0.57735 + 0.5 : 0;
    fillBlurred(canvas, shape, toUi(s.color), sigma);
  }
  canvas.restore();
}

void paintInsetShadows(ui::Canvas& canvas, ui::Size size, double radius, const std::vector<CssShadow>& layers) {
  double r = clampRadius(radius, size);
  ui::Rect box{0, 0, size.width, size.height};
  canvas.save();
  canvas.clipRRect(box, ui::Radius::all(r));
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const CssShadow& s = *it;
    ui::Path band;
    band.evenOdd = true;
    band.addRect(box.inflate(std::abs(s.spread) + s.blur + std::hypot(s.dx, s.dy) + 1));
    band.addRRect(box.inflate(-s.spread).shift({s.dx, s.dy}), grown(r, -s.spread));
    fillBlurred(canvas, band, toUi(s.color), s.blur > 0 ? s.blur / 2 : 0);
  }
  canvas.restore();
}

ui::Child VendrelOuterShadows::build(ui::BuildContext&) const {
  std::vector<BoxShadow> outer = outerShadows(shadows);
  if (outer.empty()) return child;
  double r = radius;
  return make<ui::CustomPaint>([outer, r](ui::Canvas& c, ui::Size s) { paintOuterShadows(c, s, r, outer); }, child);
}

ui::Child VendrelInsetShadows::build(ui::BuildContext&) const {
  std::vector<CssShadow> inset;
  for (const CssShadow& s : shadows) {
    if (s.inset && s.color.a > 0) inset.push_back(s);
  }
  if (inset.empty()) return child ? child : make<ui::SizedBox>(std::nullopt, std::nullopt);
  double r = radius;
  return make<ui::CustomPaint>([inset, r](ui::Canvas& c, ui::Size s) { paintInsetShadows(c, s, r, inset); }, child);
}

ui::Child VendrelBackdrop::build(ui::BuildContext& context) const {
  if (!enabled) return child;
  const Tokens& tokens = VendrelTheme::of(context);
  double sigma = tokens.len("vendrel-blur-sm");
  double saturation = tokens.len("vendrel-glass-saturate");
  auto filter = make<ui::BackdropFilter>(sigma, make<ui::SizedBox>(std::nullopt, std::nullopt));
  filter->matrix = ui::saturateMatrix(saturation);
  filter->radius = ui::Radius::all(radius);
  auto stack = make<ui::Stack>(ui::Children{ui::Positioned::fill(filter), child});
  stack->fit = ui::StackFit::passthrough;
  return stack;
}

}  // namespace vendrel
