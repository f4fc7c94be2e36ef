#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <cairo.h>

namespace engine::ui {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Offset {
  double x = 0, y = 0;
  Offset operator+(Offset o) const { return {x + o.x, y + o.y}; }
  Offset operator-(Offset o) const { return {x - o.x, y - o.y}; }
  Offset operator*(double k) const { return {x * k, y * k}; }
  bool operator==(const Offset&) const = default;
  double distance() const { return std::hypot(x, y); }
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
  static Rect fromLTRB(double l, double t, double r, double b) { return {l, t, r - l, b - t}; }
  static Rect fromOffsetSize(Offset o, Size s) { return {o.x, o.y, s.width, s.height}; }
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  Offset topLeft() const { return {left, top}; }
  Offset center() const { return {left + width / 2, top + height / 2}; }
  Size size() const { return {width, height}; }
  bool contains(Offset p) const { return p.x >= left && p.x < right() && p.y >= top && p.y < bottom(); }
  Rect shift(Offset o) const { return {left + o.x, top + o.y, width, height}; }
  Rect inflate(double d) const { return {left - d, top - d, width + 2 * d, height + 2 * d}; }
  Rect intersect(const Rect& o) const {
    double l = std::max(left, o.left), t = std::max(top, o.top);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.0, r - l), std::max(0.0, b - t)};
  }
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  static EdgeInsets all(double v) { return {v, v, v, v}; }
  static EdgeInsets symmetric(double h, double v) { return {h, v, h, v}; }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  bool operator==(const EdgeInsets&) const = default;
};

// The range of sizes a parent allows its child; a child picks its size inside it.
struct Constraints {
  double minWidth = 0, maxWidth = kInfinity, minHeight = 0, maxHeight = kInfinity;

  static Constraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
  static Constraints loose(Size s) { return {0, s.width, 0, s.height}; }
  Constraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  Constraints deflate(const EdgeInsets& e) const {
    double h = e.horizontal(), v = e.vertical();
    double minW = std::max(0.0, minWidth - h), minH = std::max(0.0, minHeight - v);
    return {minW, std::max(minW, maxWidth - h), minH, std::max(minH, maxHeight - v)};
  }
  // Narrows these constraints to lie within other.
  Constraints enforce(const Constraints& o) const {
    return {std::clamp(minWidth, o.minWidth, o.maxWidth), std::clamp(maxWidth, o.minWidth, o.maxWidth),
            std::clamp(minHeight, o.minHeight, o.maxHeight), std::clamp(maxHeight, o.minHeight, o.maxHeight)};
  }
  Size constrain(Size s) const {
    return {std::clamp(s.width, minWidth, maxWidth), std::clamp(s.height, minHeight, maxHeight)};
  }
  Size biggest() const { return constrain({kInfinity, kInfinity}); }
  Size smallest() const { return {minWidth, minHeight}; }
  bool isTight() const { return minWidth >= maxWidth && minHeight >= maxHeight; }
  bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  bool operator==(const Constraints&) const = default;
};

// Straight (not premultiplied) RGBA in 0..1.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  static Color rgb(std::uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
  }
  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  bool operator==(const Color&) const = default;
};

// Affine transform; wraps cairo's matrix so painting and hit testing share one type.
struct Matrix {
  cairo_matrix_t m;
  Matrix() { cairo_matrix_init_identity(&m); }
  static Matrix translation(Offset o) {
    Matrix r;
    cairo_matrix_init_translate(&r.m, o.x, o.y);
    return r;
  }
  static Matrix scaling(double sx, double sy) {
    Matrix r;
    cairo_matrix_init_scale(&r.m, sx, sy);
    return r;
  }
  static Matrix rotation(double radians) {
    Matrix r;
    cairo_matrix_init_rotate(&r.m, radians);
    return r;
  }
  // this applied first, then other.
  Matrix then(const Matrix& other) const {
    Matrix r;
    cairo_matrix_multiply(&r.m, &m, &other.m);
    return r;
  }
  Offset apply(Offset p) const {
    cairo_matrix_transform_point(&m, &p.x, &p.y);
    return p;
  }
  bool invert(Matrix& out) const {
    out = *this;
    return cairo_matrix_invert(&out.m) == CAIRO_STATUS_SUCCESS;
  }
};

}  // namespace engine::ui
