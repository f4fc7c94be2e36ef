#pragma once

#include "engine/ui/geometry.h"

namespace core {

// Where a menu opened at a point stands: to the left of the point or above it when it would cross the
// screen's margin, and never closer than the margin to any edge.
engine::ui::Offset menuAt(engine::ui::Size screen, engine::ui::Size menu, engine::ui::Offset at,
                          double margin);

}  // namespace core
