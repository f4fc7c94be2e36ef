#include "vendrel/src/components/ui_types.h"

namespace vendrel {

ui::BoxShadow toUi(const BoxShadow& s) {
  // The painter's radius back to the CSS blur length the layout layer expects (sigma = blur / 2).
  double sigma = s.blurRadius > 0 ? s.blurRadius * 0.57735 + 0.5 : 0;
  return ui::BoxShadow{toUi(s.color), {s.dx, s.dy}, sigma * 2, s.spread};
}

ui::TextStyle toUi(const TextStyle& style, const ui::TextStyle& base) {
  ui::TextStyle out = base;
  if (style.family) out.family = *style.family;
  if (style.fallbacks) out.fallbacks = *style.fallbacks;
  if (style.fontSize) out.size = *style.fontSize;
  out.weight = style.weight;
  if (style.color) out.color = toUi(*style.color);
  out.letterSpacing = style.letterSpacing;
  if (style.height) out.height = style.height;
  if (style.features) {
    out.features.clear();
    for (const FontFeature& f : *style.features) out.features.push_back({f.tag, f.value});
  }
  if (!style.variations.empty()) {
    out.variations.clear();
    for (const FontVariation& v : style.variations) out.variations.push_back({v.axis, v.value});
  }
  return out;
}

ui::Path toUi(const VectorPath& path) {
  ui::Path out;
  for (const PathElement& e : path) {
    switch (e.kind) {
      case PathElement::Kind::move: out.moveTo(e.p[0].x, e.p[0].y); break;
      case PathElement::Kind::line: out.lineTo(e.p[0].x, e.p[0].y); break;
      case PathElement::Kind::quad: out.quadTo(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y); break;
      case PathElement::Kind::cubic: out.cubicTo(e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
      case PathElement::Kind::close: out.close(); break;
    }
  }
  return out;
}

}  // namespace vendrel
