#include "vendrel/src/components/field_look.h"

namespace vendrel {

ui::Color FieldLook::between(ui::Color x, ui::Color y, double t) {
  if (x.a == 0) x = y.withAlpha(0);
  if (y.a == 0) y = x.withAlpha(0);
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  return {mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)};
}

FieldLook FieldLook::lerp(const FieldLook& a, const FieldLook& b, double t) {
  FieldLook out = b;
  out.fill = between(a.fill, b.fill, t);
  out.border = between(a.border, b.border, t);
  out.ring = between(a.ring, b.ring, t);
  out.inset = between(a.inset, b.inset, t);
  out.ringWidth = a.ringWidth + (b.ringWidth - a.ringWidth) * t;
  return out;
}

}  // namespace vendrel
