#include "app/core/shell/zelko_hem.h"

#include <cairo.h>

#include <algorithm>

namespace core {

engine::ui::Path ZelkoHem::path(engine::ui::Size size) const {
  const double c = size.height / 2;
  const double a = std::max(c - 1, 1.5);
  const double e = 2.2 * a;
  engine::ui::Path wave;
  wave.moveTo(size.width + lead, c);
  wave.lineTo(size.width, c);
  bool up = true;
  for (double x = size.width; x > -e; x -= e) {
    const double y = up ? c - a : c + a;
    wave.cubicTo(x - 0.36 * e, y, x - 0.64 * e, y, x - e, c);
    up = !up;
  }
  return wave;
}

void ZelkoHem::paint(engine::ui::Canvas& canvas, engine::ui::Size size) const {
  canvas.save();
  cairo_set_line_cap(canvas.cairo(), CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(canvas.cairo(), CAIRO_LINE_JOIN_ROUND);
  canvas.clipRect({0, 0, size.width + lead, size.height});
  canvas.strokePath(path(size), color, width);
  canvas.restore();
}

}  // namespace core
