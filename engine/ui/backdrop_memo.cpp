#include "engine/ui/backdrop_memo.h"

#include <algorithm>
#include <cstring>

namespace engine::ui {
namespace {

const std::uint32_t* rowOf(cairo_surface_t* source, int y) {
  const unsigned char* data = cairo_image_surface_get_data(source);
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) *
                                                           cairo_image_surface_get_stride(source));
}

bool sameBeneath(cairo_surface_t* source, const BackdropMemo::Area& area,
                 const std::vector<std::uint32_t>& kept) {
  const std::size_t rowBytes = static_cast<std::size_t>(area.width) * 4;
  for (int y = 0; y < area.height; ++y) {
    if (std::memcmp(rowOf(source, area.top + y) + area.left, kept.data() + static_cast<long>(y) * area.width,
                    rowBytes) != 0)
      return false;
  }
  return true;
}

void copyBeneath(cairo_surface_t* source, const BackdropMemo::Area& area, std::uint32_t* out, int outStride) {
  for (int y = 0; y < area.height; ++y) {
    const std::uint32_t* from = rowOf(source, area.top + y) + area.left;
    std::copy(from, from + area.width, out + static_cast<long>(y) * outStride);
  }
}

}  // namespace

BackdropMemo::~BackdropMemo() {
  clear();
}

void BackdropMemo::clear() {
  for (Entry& e : entries_)
    cairo_surface_destroy(e.image);
  entries_.clear();
}

cairo_surface_t* BackdropMemo::blurred(cairo_surface_t* source, const Area& area, double sigma,
                                       const std::optional<ColorMatrix>& matrix) {
  ++clock_;
  cairo_surface_flush(source);
  const long pixels = static_cast<long>(area.width) * area.height;
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.area == area && e.sigma == sigma && e.matrix == matrix;
  });
  if (same != entries_.end() && sameBeneath(source, area, same->beneath)) {
    same->lastUse = clock_;
    return cairo_surface_reference(same->image);
  }
  cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
  cairo_surface_flush(part);
  copyBeneath(source, area, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(part)),
              cairo_image_surface_get_stride(part) / 4);
  cairo_surface_mark_dirty(part);
  std::vector<std::uint32_t> beneath;
  if (pixels <= maxPixels) {
    beneath.resize(static_cast<std::size_t>(pixels));
    copyBeneath(source, area, beneath.data(), area.width);
  }
  blurAndFilter(part, sigma, matrix ? &*matrix : nullptr);
  if (pixels > maxPixels) return part;
  if (same == entries_.end() && entries_.size() >= maxEntries) {
    same = std::min_element(entries_.begin(), entries_.end(),
                            [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
  }
  if (same == entries_.end()) {
    entries_.push_back({area, sigma, matrix, std::move(beneath), cairo_surface_reference(part), clock_});
  } else {
    cairo_surface_destroy(same->image);
    *same = Entry{area, sigma, matrix, std::move(beneath), cairo_surface_reference(part), clock_};
  }
  return part;
}

BackdropMemo& BackdropMemo::ofThisThread() {
  thread_local BackdropMemo memo;
  return memo;
}

}  // namespace engine::ui
