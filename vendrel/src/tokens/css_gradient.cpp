#include "vendrel/src/tokens/css_gradient.h"

#include <cmath>

namespace vendrel {

LinearGradient CssLinearGradient::toGradient() const {
  double theta = angle * 3.14159265358979323846 / 180;
  double s = std::sin(theta), c = std::cos(theta);
  double d = (std::abs(s) + std::abs(c)) / 2;
  Alignment end{2 * s * d, -2 * c * d};
  return {{-end.x, -end.y}, end, colors, stops};
}

}  // namespace vendrel
