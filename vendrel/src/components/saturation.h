#pragma once

#include "engine/ui/image_filters.h"
#include "vendrel/src/tokens/color.h"

namespace vendrel {

namespace ui = engine::ui;

// CSS saturate() of one colour: each channel through the filter's matrix, clamped to 0..1, alpha kept.
Color saturated(const Color& color, double amount);
// The same as a colour filter over pictures (blurred backdrops).
ui::ColorMatrix saturateFilter(double amount);

}  // namespace vendrel
