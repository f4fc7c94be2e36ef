#pragma once

#include <string>

#include "vendrel/src/tokens/color.h"

namespace vendrel {

// A colour in the polar form of OKLab. Nothing is clamped while it is held; only toColor() clips to sRGB.
struct Oklch {
  double l = 0;
  double c = 0;
  double h = 0;
  double alpha = 1;

  bool operator==(const Oklch&) const = default;

  static const Oklch transparent;
  static const Oklch white;
  static const Oklch black;

  static Oklch fromSrgb(double r, double g, double b, double alpha = 1);
  static Oklch fromColor(const Color& color);
  Color toColor() const;

  // Weighted mix with premultiplied alpha, hue the short way round.
  static Oklch mix(const Oklch& p, const Oklch& q, double wp, double wq);

  Oklch withAlpha(double newAlpha) const { return {l, c, h, newAlpha}; }

  // "oklch(l c h / alpha)", each real in its shortest round-trip decimal form.
  std::string toString() const;
};

// The shortest decimal text that reads back to the same double ("0.5", "1", "1e-7").
std::string shortestDecimal(double value);

}  // namespace vendrel
