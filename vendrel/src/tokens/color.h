#pragma once

namespace vendrel {

// A colour as the painting layer takes it: gamma-encoded sRGB channels and alpha, each a real 0..1.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  bool operator==(const Color&) const = default;

  // Relative luminance as accessibility contrast rules define it.
  double luminance() const;
};

}  // namespace vendrel
