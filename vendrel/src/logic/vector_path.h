#pragma once

#include <vector>

namespace vendrel {

struct PathPoint {
  double x = 0;
  double y = 0;
  bool operator==(const PathPoint&) const = default;
};

// A path as the painter draws it: moves, lines, quadratic and cubic curves, closes. Elliptical arcs arrive
// here already turned into cubic curves.
struct PathElement {
  enum class Kind { move, line, quad, cubic, close };
  Kind kind = Kind::move;
  // move and line use p[0]; quad p[0] (control) and p[1]; cubic p[0], p[1] (controls) and p[2].
  PathPoint p[3];

  bool operator==(const PathElement&) const = default;
};

using VectorPath = std::vector<PathElement>;

}  // namespace vendrel
