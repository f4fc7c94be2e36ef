#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vendrel/src/tokens/color.h"

namespace looks {

// An opaque sRGB colour with 8 bits a channel, as looks store and share them.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb&) const = default;

  vendrel::Color color() const { return {r / 255.0, g / 255.0, b / 255.0, 1}; }
  static Rgb of(const vendrel::Color& color);
  // "#RRGGBB" with upper-case digits.
  std::string hex() const;
  // "#rrggbb" with lower-case digits.
  std::string lowerHex() const;
  // Exactly "#" and six hexadecimal digits of either case.
  static std::optional<Rgb> parseHex(std::string_view text);
};

// The colour a fraction t of the way from a to b, halves rounded away from zero.
Rgb mix(Rgb a, Rgb b, double t);

// WCAG 2.0 contrast ratio of two colours, from 1 to 21.
double contrast(const vendrel::Color& a, const vendrel::Color& b);
inline double contrast(Rgb a, Rgb b) {
  return contrast(a.color(), b.color());
}

}  // namespace looks
