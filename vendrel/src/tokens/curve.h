#pragma once

namespace vendrel {

// An easing curve: the identity or a CSS cubic Bézier through (0, 0), (x1, y1), (x2, y2), (1, 1).
struct Curve {
  bool linear = true;
  double x1 = 0;
  double y1 = 0;
  double x2 = 1;
  double y2 = 1;

  bool operator==(const Curve&) const = default;

  static Curve identity() { return {}; }
  static Curve cubic(double x1, double y1, double x2, double y2) { return {false, x1, y1, x2, y2}; }

  // Progress at time fraction t (0..1).
  double transform(double t) const;
};

}  // namespace vendrel
