#pragma once

#include <functional>
#include <string>

#include "engine/ui/canvas.h"

namespace looks {

// Rasterised pictures that cosmetic painters draw once and copy afterwards: at most 48, none larger than
// 4096 × 4096 pixels (bigger ones are drawn directly every time). UI thread only.
class FxCache {
 public:
  static constexpr std::size_t kMaxEntries = 48;
  static constexpr double kMaxPixels = 16777216;

  struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
  };
  using Draw = std::function<void(engine::ui::Canvas&, engine::ui::Size)>;

  // `key` says what is drawn; a different `tick` makes a cached picture stale.
  static void paint(engine::ui::Canvas& canvas, engine::ui::Size size, Insets insets, const Draw& draw,
                    const std::string& key, const std::string& tick, double pixelRatio);
  static std::size_t size();
  static void clear();
};

}  // namespace looks
