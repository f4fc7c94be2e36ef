#pragma once

#include <optional>

#include "engine/ui/canvas.h"

namespace vendrel {

namespace ui = engine::ui;

// The gauge of the settings' usage meter: a track circle, the value arc from twelve o'clock, a second
// arc continuing where the value ends, and an optional radial marker.
struct UsageRingPainter {
  double value = 0;        // share of the ring, clamped to 0..1
  double secondValue = 0;  // clamped to what the value leaves of the ring
  std::optional<double> marker;
  double strokeWidth = 2;
  ui::Color trackColor, valueColor, secondColor, markerColor;
  bool counterClockwise = false;

  void paint(ui::Canvas& canvas, ui::Size size) const;
  bool operator==(const UsageRingPainter&) const = default;
  // The marker's stroke: a fraction of the ring's, never thinner than a hairline and a half.
  double markerWidth() const;
};

}  // namespace vendrel
