#include "app/looks/rgb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace looks {

namespace {

std::uint8_t channel(double unit) {
  return static_cast<std::uint8_t>(std::clamp(std::round(unit * 255.0), 0.0, 255.0));
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Rgb Rgb::of(const vendrel::Color& color) {
  return {channel(color.r), channel(color.g), channel(color.b)};
}

std::string Rgb::hex() const {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
  return text;
}

std::string Rgb::lowerHex() const {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

std::optional<Rgb> Rgb::parseHex(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    int high = digit(text[1 + 2 * i]);
    int low = digit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgb{parts[0], parts[1], parts[2]};
}

Rgb mix(Rgb a, Rgb b, double t) {
  auto one = [t](std::uint8_t x, std::uint8_t y) {
    double v = std::round(x * (1 - t) + y * t);  // std::round takes halves away from zero
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

double contrast(const vendrel::Color& a, const vendrel::Color& b) {
  double la = a.luminance();
  double lb = b.luminance();
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace looks
