#include "engine/ui/snapshot.h"

#include <cmath>

#include "engine/ui/canvas.h"

namespace engine::ui {

std::shared_ptr<cairo_surface_t> snapshot(Element& element, double pixelRatio) {
  Size size = element.size();
  if (!(pixelRatio > 0) || !(size.width > 0) || !(size.height > 0)) return nullptr;
  double w = std::ceil(size.width * pixelRatio), h = std::ceil(size.height * pixelRatio);
  // Beyond what any window needs; also keeps the pixel count inside int.
  if (w > 16384 || h > 16384) return nullptr;
  std::shared_ptr<cairo_surface_t> image(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h)),
      cairo_surface_destroy);
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(image.get());
  cairo_scale(cr, pixelRatio, pixelRatio);
  Canvas canvas(cr);
  element.paint(canvas, {0, 0});
  cairo_destroy(cr);
  cairo_surface_flush(image.get());
  return image;
}

}  // namespace engine::ui
