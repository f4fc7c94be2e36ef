#include "vendrel/src/tokens/color.h"

#include <cmath>

namespace vendrel {

double Color::luminance() const {
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

}  // namespace vendrel
