#pragma once

#include "engine/ui/canvas.h"

namespace core {

// The wavy rule of the new-messages divider: a straight lead beyond the right edge, then humps alternating
// up and down to the left edge.
struct ZelkoHem {
  engine::ui::Color color;
  double width = 2;
  double lead = 0;

  engine::ui::Path path(engine::ui::Size size) const;
  void paint(engine::ui::Canvas& canvas, engine::ui::Size size) const;
  bool shouldRepaint(const ZelkoHem& old) const { return old.lead != lead; }
};

}  // namespace core
