#include "app/looks/fx_cache.h"

#include <cmath>
#include <list>
#include <memory>
#include <tuple>

namespace looks {

namespace ui = engine::ui;

namespace {

struct Entry {
  std::string key;
  double width, height, ratio;
  FxCache::Insets insets;
  std::string tick;
  std::shared_ptr<cairo_surface_t> image;
};

std::list<Entry>& held() {
  static std::list<Entry> entries;  // least recently used first
  return entries;
}

}  // namespace

void FxCache::paint(ui::Canvas& canvas, ui::Size size, Insets insets, const Draw& draw,
                    const std::string& key, const std::string& tick, double pixelRatio) {
  if (size.width <= 0 || size.height <= 0 || !std::isfinite(pixelRatio) || pixelRatio <= 0) {
    draw(canvas, size);
    return;
  }
  auto& entries = held();
  std::optional<Entry> entry;
  for (auto it = entries.begin(); it != entries.end(); ++it)
    if (it->key == key && it->width == size.width && it->height == size.height && it->ratio == pixelRatio &&
        it->insets == insets) {
      entry = std::move(*it);
      entries.erase(it);
      break;
    }
  double areaW = size.width + insets.left + insets.right;
  double areaH = size.height + insets.top + insets.bottom;
  double pw = std::ceil(areaW * pixelRatio);
  double ph = std::ceil(areaH * pixelRatio);
  if (!entry || entry->tick != tick) {
    if (pw < 1 || ph < 1 || pw * ph > kMaxPixels) {
      draw(canvas, size);
      return;
    }
    std::shared_ptr<cairo_surface_t> image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph)),
        cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    cairo_scale(cr, pixelRatio, pixelRatio);
    cairo_translate(cr, insets.left, insets.top);
    ui::Canvas offscreen(cr);
    draw(offscreen, size);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    entry = Entry{key, size.width, size.height, pixelRatio, insets, tick, image};
  }
  entries.push_back(*entry);
  while (entries.size() > kMaxEntries)
    entries.pop_front();
  canvas.drawImage(entry->image.get(), {-insets.left, -insets.top, pw / pixelRatio, ph / pixelRatio});
}

std::size_t FxCache::size() {
  return held().size();
}

void FxCache::clear() {
  held().clear();
}

}  // namespace looks
