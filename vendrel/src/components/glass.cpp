#include "vendrel/src/components/glass.h"

#include <algorithm>

#include "engine/ui/image_filters.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/popover.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {

ui::TextStyle vendrelPanelTextStyle(const Tokens& tokens) {
  ui::TextStyle style;
  std::vector<std::string> families = tokens.families("vendrel-font-sans");
  if (!families.empty()) style.family = families.front();
  if (families.size() >= 2) {
    std::vector<std::string> rest(families.begin() + 1, families.end());
    rest.insert(rest.end(), style.fallbacks.begin(), style.fallbacks.end());
    style.fallbacks = rest;
  }
  style.color = toUi(tokens.color("vendrel-text"));
  style.size = tokens.fontSize("sm");
  return style;
}

ui::Child VendrelArrowGlass::build(ui::BuildContext& context) const {
  if (!placement) return child;
  const Tokens& t = VendrelTheme::of(context);
  AnchorSide side = sideOf(*placement);
  double radius = t.radius("lg");
  Placement p = *placement;
  std::optional<double> arrow = arrowOffset;
  auto shape = [=](ui::Size s) {
    double w = side == AnchorSide::left || side == AnchorSide::right ? s.width - kArrowHeight : s.width;
    double h = side == AnchorSide::top || side == AnchorSide::bottom ? s.height - kArrowHeight : s.height;
    return toUi(buildArrowGlassShape(p, arrow, h, radius, w).path);
  };
  ui::Color underlay = toUi(t.colorOf("oklch(0.1 0.01 260 / 0.55)"));
  ui::Color fill = toUi(t.color("vendrel-glass-thick"));
  ui::Color edge = toUi(t.color("vendrel-glass-border"));
  double hairline = t.len("vendrel-hairline");
  double sigma = t.len("vendrel-blur-lg");
  double saturation = t.len("vendrel-glass-saturate");

  auto decoration = make<ui::CustomPaint>(
      [=](ui::Canvas& c, ui::Size s) {
        ui::Path outline = shape(s);
        // The underlay is the outline itself, dropped by the arrow's height and blurred: a soft shadow
        // that fades out around the panel. Cutting a blurred box to the dropped outline instead leaves a
        // hard-edged band showing under the glass.
        c.save();
        c.translate({0, kArrowHeight});
        fillBlurred(c, outline, underlay, 14);
        c.restore();
        c.save();
        c.clipPath(outline);
        c.backdropFilter({0, 0, s.width, s.height}, sigma, ui::saturateMatrix(saturation));
        c.fillRect({0, 0, s.width, s.height}, fill);
        c.restore();
        c.strokePath(outline, edge, hairline);
      },
      nullptr);
  auto layer = make<ui::Positioned>(decoration);
  layer->left = side == AnchorSide::right ? -kArrowHeight : 0;
  layer->top = side == AnchorSide::bottom ? -kArrowHeight : 0;
  layer->right = side == AnchorSide::left ? -kArrowHeight : 0;
  layer->bottom = side == AnchorSide::top ? -kArrowHeight : 0;
  return make<ui::Stack>(ui::Children{layer, child});
}

ui::Child VendrelMenuGlass::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  double r = t.radius("lg");
  std::vector<CssShadow> layers =
      cssShadowsOf(t, "inset 0 var(--vendrel-hairline) 0 var(--vendrel-glass-highlight), var(--vendrel-shadow-4)");
  std::vector<CssShadow> outer, inset;
  for (const CssShadow& s : layers) (s.inset ? inset : outer).push_back(s);
  double opacity = VendrelAnchoredLayer::opacityOf(context);
  ui::Color fill = toUi(t.color("vendrel-glass-thick"));
  ui::Color border = toUi(t.color("vendrel-glass-border"));
  double width = t.len("vendrel-hairline");

  auto surface = make<ui::CustomPaint>(
      [=](ui::Canvas& c, ui::Size s) {
        ui::Rect outerRect{0, 0, s.width, s.height};
        ui::Rect inner = outerRect.inflate(-width);
        c.fillRRect(outerRect, ui::Radius::all(r), fill);
        c.save();
        c.translate({width, width});
        paintInsetShadows(c, inner.size(), std::max(0.0, r - width), inset);
        c.restore();
        ui::Path ring;
        ring.evenOdd = true;
        ring.addRRect(outerRect, ui::Radius::all(r));
        ring.addRRect(inner, ui::Radius::all(std::max(0.0, r - width)));
        c.fillPath(ring, border);
      },
      child);
  auto backdrop = make<ui::BackdropFilter>(t.len("vendrel-blur-lg"), surface);
  backdrop->matrix = ui::saturateMatrix(t.len("vendrel-glass-saturate"));
  backdrop->radius = ui::Radius::all(r);
  ui::Child faded = make<ui::Opacity>(std::clamp(opacity, 0.0, 1.0), make<ui::ClipRRect>(ui::Radius::all(r), backdrop));
  // The same structure at every opacity, so the rows keep their elements (and focus) while it fades.
  std::vector<BoxShadow> boxes = opacity > 0 ? outerShadows(outer) : std::vector<BoxShadow>{};
  for (BoxShadow& b : boxes) b.color.a *= opacity;
  return make<ui::CustomPaint>([boxes, r](ui::Canvas& c, ui::Size s) { paintOuterShadows(c, s, r, boxes); }, faded);
}

}  // namespace vendrel
