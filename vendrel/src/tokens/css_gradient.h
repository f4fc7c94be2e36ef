#pragma once

#include <vector>

#include "vendrel/src/tokens/color.h"

namespace vendrel {

// A point in alignment units: -1..1 spans the box from left to right and from top to bottom.
struct Alignment {
  double x = 0;
  double y = 0;
  bool operator==(const Alignment&) const = default;
};

// The painter's linear gradient.
struct LinearGradient {
  Alignment begin;
  Alignment end;
  std::vector<Color> colors;
  std::vector<double> stops;
  bool operator==(const LinearGradient&) const = default;
};

// A CSS linear gradient: angle in degrees (0 up, 90 right, 180 down), one stop per colour.
struct CssLinearGradient {
  double angle = 180;
  std::vector<Color> colors;
  std::vector<double> stops;

  LinearGradient toGradient() const;
};

}  // namespace vendrel
