#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/image_filters.h"

namespace engine::ui {

// The last few backdrops blurred, each with the pixels it was made from. A frosted panel over content that
// did not change since the previous frame finds its blurred image here after one comparison of the pixels
// beneath, instead of blurring them again. Each thread has its own few; the least recently used goes first.
class BackdropMemo {
 public:
  struct Area {
    int left, top, width, height;
    bool operator==(const Area&) const = default;
  };

  // The blurred image of `area` of `source` (ARGB32), found when the same area held the same pixels for
  // the same filter last time, else made by blurAndFilterReduced and kept. With `fullSizeWhenKept`, a blur
  // found kept comes scaled up to the area's size (bilinear, edges padded, as a painter scaling it would
  // sample it), made once and kept beside it, so an unchanged frame is a plain copy. The caller destroys
  // its reference to the image.
  ReducedBlur blurred(cairo_surface_t* source, const Area& area, double sigma,
                      const std::optional<ColorMatrix>& matrix, bool fullSizeWhenKept = false);

  void clear();

  static BackdropMemo& ofThisThread();

  BackdropMemo() = default;
  ~BackdropMemo();
  BackdropMemo(const BackdropMemo&) = delete;
  BackdropMemo& operator=(const BackdropMemo&) = delete;

  static constexpr std::size_t maxEntries = 4;
  // Areas above this many pixels are blurred every time rather than kept.
  static constexpr long maxPixels = 4096L * 4096;

 private:
  struct Entry {
    Area area;
    double sigma;
    std::optional<ColorMatrix> matrix;
    std::vector<std::uint32_t> beneath;
    ReducedBlur blur;
    cairo_surface_t* fullSize;  // blur scaled up to the area, or null until a kept blur is asked for so
    unsigned long lastUse;
  };
  std::vector<Entry> entries_;
  unsigned long clock_ = 0;
};

}  // namespace engine::ui
