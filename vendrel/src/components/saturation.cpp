#include "vendrel/src/components/saturation.h"

#include <algorithm>

namespace vendrel {

Color saturated(const Color& c, double s) {
  ui::ColorMatrix m = saturateFilter(s);
  auto row = [&](int i) {
    return std::clamp(m[i * 5] * c.r + m[i * 5 + 1] * c.g + m[i * 5 + 2] * c.b, 0.0, 1.0);
  };
  return Color{row(0), row(1), row(2), c.a};
}

ui::ColorMatrix saturateFilter(double amount) {
  return ui::saturateMatrix(amount);
}

}  // namespace vendrel
