#pragma once

#include <cairo.h>

#include <memory>

#include "engine/ui/element.h"

namespace engine::ui {

// Paints an element's subtree as it was last laid out into a new ARGB32 image, `pixelRatio` image pixels
// to a logical pixel, through the same painting as a frame (its ancestors' transforms and clips left out).
// Null when the element has no area or the image can't be made.
std::shared_ptr<cairo_surface_t> snapshot(Element& element, double pixelRatio);

}  // namespace engine::ui
