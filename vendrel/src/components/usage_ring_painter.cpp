#include "vendrel/src/components/usage_ring_painter.h"

#include <algorithm>
#include <cmath>

namespace vendrel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMarkerReach = 0.9;  // of the stroke width, inside and outside the ring
constexpr double kMarkerShare = 0.18;
constexpr double kMarkerMinWidth = 1.5;

void strokeArc(cairo_t* cr, double cx, double cy, double r, double start, double sweep, double width,
               const ui::Color& color, cairo_line_cap_t cap) {
  cairo_new_path(cr);
  if (sweep >= 0)
    cairo_arc(cr, cx, cy, r, start, start + sweep);
  else
    cairo_arc_negative(cr, cx, cy, r, start, start + sweep);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_stroke(cr);
}

}  // namespace

double UsageRingPainter::markerWidth() const {
  return std::max(kMarkerMinWidth, kMarkerShare * strokeWidth);
}

void UsageRingPainter::paint(ui::Canvas& canvas, ui::Size size) const {
  cairo_t* cr = canvas.cairo();
  cairo_save(cr);
  double w = strokeWidth;
  double side = std::min(size.width, size.height) - w;
  double r = side / 2;
  double cx = size.width / 2, cy = size.height / 2;
  double d = counterClockwise ? -1 : 1;
  strokeArc(cr, cx, cy, r, 0, 2 * kPi, w, trackColor, CAIRO_LINE_CAP_BUTT);
  double v = std::clamp(value, 0.0, 1.0);
  double s = std::clamp(secondValue, 0.0, 1 - v);
  if (s > 0)
    strokeArc(cr, cx, cy, r, d * v * 2 * kPi - kPi / 2, d * s * 2 * kPi, w, secondColor,
              CAIRO_LINE_CAP_ROUND);
  if (v > 0) strokeArc(cr, cx, cy, r, -kPi / 2, d * v * 2 * kPi, w, valueColor, CAIRO_LINE_CAP_ROUND);
  if (marker && *marker > 0 && *marker < 1) {
    double a = d * *marker * 2 * kPi - kPi / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, cx + std::cos(a) * (r - kMarkerReach * w), cy + std::sin(a) * (r - kMarkerReach * w));
    cairo_line_to(cr, cx + std::cos(a) * (r + kMarkerReach * w), cy + std::sin(a) * (r + kMarkerReach * w));
    cairo_set_line_width(cr, markerWidth());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, markerColor.r, markerColor.g, markerColor.b, markerColor.a);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace vendrel
