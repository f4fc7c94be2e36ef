#pragma once

#include "engine/ui/image_filters.h"
#include "engine/ui/layout.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// The backdrop filter of the kit's floating glass: a blur of "vendrel-blur-lg", then the saturation of
// "vendrel-glass-saturate".
struct VendrelGlassFilter {
  double sigma = 0;
  ui::ColorMatrix saturation = ui::identityMatrix();
  // A backdrop filter with these settings over the child, clipped to a radius.
  ui::Child over(ui::Child child, double radius) const;
};
VendrelGlassFilter vendrelGlassFilter(const Tokens& tokens);

}  // namespace vendrel
