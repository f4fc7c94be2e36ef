#include "vendrel/src/tokens/curve.h"

#include <algorithm>
#include <cmath>

namespace vendrel {
namespace {

double bezier(double a, double b, double t) {
  // One coordinate of the cubic through 0, a, b, 1.
  double u = 1 - t;
  return 3 * a * u * u * t + 3 * b * u * t * t + t * t * t;
}

}  // namespace

double Curve::transform(double t) const {
  if (linear) return t;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Find the parameter whose x is t by bisection; x is monotonic for x1, x2 in 0..1.
  double lo = 0, hi = 1, mid = t;
  for (int i = 0; i < 60; ++i) {
    mid = (lo + hi) / 2;
    double x = bezier(x1, x2, mid);
    if (std::abs(x - t) < 1e-9) break;
    if (x < t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return bezier(y1, y2, mid);
}

}  // namespace vendrel
