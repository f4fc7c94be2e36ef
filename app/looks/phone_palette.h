#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/looks/rgb.h"

namespace looks {

using ColourPair = std::pair<Rgb, Rgb>;

// The phone's system colour palette, which wallpaper backgrounds and the wallpaper bubble follow. A desktop
// without a paired phone never has one, and then the wallpaper choices are not offered.
class PhonePalette {
 public:
  // Entry names to colour integers (red in bits 16..23), as the facade's "systemPalette" call answers;
  // none when there is no answer.
  using Source = std::function<std::optional<std::vector<std::pair<std::string, std::int64_t>>>()>;

  std::vector<std::pair<std::string, Rgb>> entries;

  std::optional<Rgb> operator[](const std::string& name) const;
  std::optional<ColourPair> bubble(bool dark) const;
  std::optional<ColourPair> wash(bool dark) const;

  static const std::optional<PhonePalette>& current();
  // Asks the source and makes its answer current; true when the current palette changed.
  static bool load(const Source& source);
  static void clear();
};

}  // namespace looks
