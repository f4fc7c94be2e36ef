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

cairo_surface_t* scaledUp(const ReducedBlur& blur, const BackdropMemo::Area& area) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
  cairo_t* cr = cairo_create(out);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_scale(cr, blur.reduce, blur.reduce);
  cairo_set_source_surface(cr, blur.image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

}  // namespace

BackdropMemo::~BackdropMemo() {
  clear();
}

void BackdropMemo::clear() {
  for (Entry& e : entries_) {
    cairo_surface_destroy(e.blur.image);
    if (e.fullSize) cairo_surface_destroy(e.fullSize);
  }
  entries_.clear();
}

ReducedBlur BackdropMemo::blurred(cairo_surface_t* source, const Area& area, double sigma,
                                  const std::optional<ColorMatrix>& matrix, bool fullSizeWhenKept) {
  ++clock_;
  cairo_surface_flush(source);
  const long pixels = static_cast<long>(area.width) * area.height;
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.area == area && e.sigma == sigma && e.matrix == matrix;
  });
  if (same != entries_.end() && sameBeneath(source, area, same->beneath)) {
    same->lastUse = clock_;
    if (fullSizeWhenKept && same->blur.reduce > 1) {
      if (!same->fullSize) same->fullSize = scaledUp(same->blur, area);
      return {cairo_surface_reference(same->fullSize), 1};
    }
    return {cairo_surface_reference(same->blur.image), same->blur.reduce};
  }
  const int sourceStride = cairo_image_surface_get_stride(source) / 4;
  const std::uint32_t* corner = rowOf(source, area.top) + area.left;
  if (pixels > maxPixels)
    return blurAndFilterReduced(corner, area.width, area.height, sourceStride, sigma,
                                matrix ? &*matrix : nullptr);
  if (same == entries_.end()) {
    if (entries_.size() < maxEntries) {
      entries_.push_back({area, sigma, matrix, {}, {nullptr, 1}, nullptr, 0});
      same = entries_.end() - 1;
    } else {
      same = std::min_element(entries_.begin(), entries_.end(),
                              [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    }
  }
  // The entry's copy of what lies beneath is written over in place: a moving scene under the glass then
  // costs no fresh window-sized allocation per frame.
  Entry& entry = *same;
  cairo_surface_destroy(entry.blur.image);
  if (entry.fullSize) cairo_surface_destroy(entry.fullSize);
  entry.fullSize = nullptr;
  entry.area = area;
  entry.sigma = sigma;
  entry.matrix = matrix;
  entry.beneath.resize(static_cast<std::size_t>(pixels));
  copyBeneath(source, area, entry.beneath.data(), area.width);
  entry.blur = blurAndFilterReduced(entry.beneath.data(), area.width, area.height, area.width, sigma,
                                    matrix ? &*matrix : nullptr);
  entry.lastUse = clock_;
  return {cairo_surface_reference(entry.blur.image), entry.blur.reduce};
}

BackdropMemo& BackdropMemo::ofThisThread() {
  thread_local BackdropMemo memo;
  return memo;
}

}  // namespace engine::ui
