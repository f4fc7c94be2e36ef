#include "engine/ui/blurred_mask_cache.h"

#include <algorithm>

namespace engine::ui {

BlurredMaskCache::~BlurredMaskCache() {
  clear();
}

void BlurredMaskCache::clear() {
  for (Entry& e : entries_)
    cairo_surface_destroy(e.image);
  entries_.clear();
  pixels_ = 0;
}

cairo_surface_t* BlurredMaskCache::obtain(const Recipe& recipe,
                                          const std::function<cairo_surface_t*()>& make) {
  ++clock_;
  // A few dozen entries at most: a straight scan beats hashing the recipe.
  for (Entry& e : entries_) {
    if (e.recipe == recipe) {
      e.lastUse = clock_;
      return cairo_surface_reference(e.image);
    }
  }
  cairo_surface_t* image = make();
  if (!image) return nullptr;
  const long pixels =
      static_cast<long>(cairo_image_surface_get_width(image)) * cairo_image_surface_get_height(image);
  // An image bigger than a quarter of the budget would push out everything else: it is used once, not kept.
  if (pixels > maxPixels / 4) return image;
  while (!entries_.empty() && (entries_.size() >= maxEntries || pixels_ + pixels > maxPixels)) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    pixels_ -= oldest->pixels;
    cairo_surface_destroy(oldest->image);
    entries_.erase(oldest);
  }
  entries_.push_back({recipe, cairo_surface_reference(image), pixels, clock_});
  pixels_ += pixels;
  return image;
}

BlurredMaskCache& BlurredMaskCache::ofThisThread() {
  thread_local BlurredMaskCache cache;
  return cache;
}

}  // namespace engine::ui
