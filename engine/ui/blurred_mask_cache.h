#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

namespace engine::ui {

// Blurred shapes (shadows, soft fills) kept by what they were made from, so a screen that paints the same
// shadow on every card, or again in the next frame, rasterises and blurs it once. The recipe is every number
// that decides the pixels (size, scale, radii, colour, deviation, path); equal recipes give equal images.
// Each thread has its own, bounded by count and by pixels, the least recently used going first.
class BlurredMaskCache {
 public:
  using Recipe = std::vector<double>;

  // The image for the recipe: found, or made now by `make` and kept. The cache keeps its own reference;
  // the caller gets one more and destroys it when done.
  cairo_surface_t* obtain(const Recipe& recipe, const std::function<cairo_surface_t*()>& make);
  void clear();

  static BlurredMaskCache& ofThisThread();

  BlurredMaskCache() = default;
  ~BlurredMaskCache();
  BlurredMaskCache(const BlurredMaskCache&) = delete;
  BlurredMaskCache& operator=(const BlurredMaskCache&) = delete;

  static constexpr std::size_t maxEntries = 96;
  static constexpr long maxPixels = 8L * 1024 * 1024;

 private:
  struct Entry {
    Recipe recipe;
    cairo_surface_t* image;
    long pixels;
    unsigned long lastUse;
  };
  std::vector<Entry> entries_;
  long pixels_ = 0;
  unsigned long clock_ = 0;
};

}  // namespace engine::ui
