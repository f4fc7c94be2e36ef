#pragma once

#include <vector>

#include "vendrel/src/tokens/color.h"

namespace vendrel {

// A shadow as the painting layer draws it; blurRadius is the painter's radius, not the CSS blur length.
struct BoxShadow {
  double dx = 0;
  double dy = 0;
  double blurRadius = 0;
  double spread = 0;
  Color color;

  bool operator==(const BoxShadow&) const = default;
};

// One layer of a CSS shadow list.
struct CssShadow {
  double dx = 0;
  double dy = 0;
  double blur = 0;
  double spread = 0;
  Color color{0, 0, 0, 1};
  bool inset = false;

  bool operator==(const CssShadow&) const = default;

  // The painter turns a radius r back into a Gaussian sigma of r * 0.57735 + 0.5; CSS means sigma = blur / 2.
  static double blurRadiusOf(double cssBlur);
  BoxShadow toBoxShadow() const;
};

// The outer layers of a list, in order, as box shadows.
std::vector<BoxShadow> outerShadows(const std::vector<CssShadow>& layers);

}  // namespace vendrel
