#include "app/looks/bubble_colors.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace looks {

namespace {

const vendrel::Color kWhite{1, 1, 1, 1};
const vendrel::Color kNearBlack = Rgb{0x16, 0x18, 0x1D}.color();

}  // namespace

const std::vector<BubbleColor>& bubbleColors() {
  static const std::vector<BubbleColor> rows = {
      {"theme", "Theme", std::nullopt},
      {"zelko", "Corvel", std::nullopt},
      {"ink", "Ink", std::nullopt},
      {"wallpaper", "Wallpaper", std::nullopt},
      {"white", "White", Rgb{0xFF, 0xFF, 0xFF}},
      {"silver", "Silver", Rgb{0xD9, 0xDB, 0xE0}},
      {"gray", "Gray", Rgb{0x8A, 0x8D, 0x93}},
      {"graphite", "Graphite", Rgb{0x3A, 0x3D, 0x42}},
      {"blue", "Blue", Rgb{0x0A, 0x84, 0xFF}},
      {"indigo", "Indigo", Rgb{0x4F, 0x5B, 0xD5}},
      {"purple", "Purple", Rgb{0x9A, 0x45, 0xC9}},
      {"pink", "Pink", Rgb{0xE0, 0x45, 0x7B}},
      {"red", "Red", Rgb{0xDD, 0x3A, 0x30}},
      {"orange", "Orange", Rgb{0xE8, 0x73, 0x0C}},
      {"yellow", "Yellow", Rgb{0xF2, 0xC2, 0x00}},
      {"green", "Green", Rgb{0x2A, 0x9D, 0x4B}},
      {"mint", "Mint", Rgb{0x1F, 0x9E, 0x8F}},
  };
  return rows;
}

const BubbleColor& bubbleColor(std::string_view id) {
  for (const auto& row : bubbleColors())
    if (id == row.id) return row;
  return bubbleColors()[1];
}

bool tokenSet(const vendrel::Tokens& tokens, std::string_view name) {
  try {
    auto raw = tokens.raw(name);
    return raw && !base::trimmed(*raw).empty();
  } catch (const std::exception&) {
    return false;
  }
}

bool darkTheme(const vendrel::Tokens& tokens) {
  auto it = tokens.attrs().find("theme");
  return it != tokens.attrs().end() && it->second == "dark";
}

BubblePair zelkoBubble(bool dark) {
  if (dark) return {Rgb{0x51, 0xFC, 0xFB}.color(), Rgb{0x00, 0x30, 0x2F}.color()};
  return {Rgb{0x00, 0x8B, 0x8A}.color(), kWhite};
}

vendrel::Color inkOn(const vendrel::Color& fill) {
  return fill.luminance() > 0.5 ? kNearBlack : kWhite;
}

BubblePair bubbleOf(const vendrel::Tokens& tokens, std::string_view id) {
  bool dark = darkTheme(tokens);
  try {
    if (id == "theme") {
      if (tokenSet(tokens, "app-bubble-mine"))
        return {tokens.color("app-bubble-mine"), tokens.color("app-on-bubble-mine")};
      return bubbleOf(tokens, "white");
    }
    if (id == "ink") return {tokens.color("app-ink"), tokens.color("app-paper")};
  } catch (const std::exception&) {
    return zelkoBubble(dark);
  }
  if (id == "wallpaper") {
    const auto& palette = PhonePalette::current();
    if (palette)
      if (auto pair = palette->bubble(dark)) return {pair->first.color(), pair->second.color()};
    return zelkoBubble(dark);
  }
  const auto& row = bubbleColor(id);
  if (!row.colour) return zelkoBubble(dark);
  auto c = row.colour->color();
  return {c, inkOn(c)};
}

std::string bubbleChoice(const Choices& state, std::optional<std::int64_t> thread) {
  if (thread) {
    auto own = state.choice("bubble_" + std::to_string(*thread), "");
    if (!own.empty()) return own;
  }
  return state.choice("bubble", "white");
}

BubblePair myBubble(const vendrel::Tokens& tokens, const Choices& state, std::optional<std::int64_t> thread) {
  return bubbleOf(tokens, bubbleChoice(state, thread));
}

vendrel::Color theirBubble(const vendrel::Tokens& tokens, bool onBackground) {
  bool dark = darkTheme(tokens);
  try {
    if (tokenSet(tokens, "app-bubble-theirs") && (!onBackground || dark))
      return tokens.color("app-bubble-theirs");
    if (dark) return tokens.color("app-paper-3");
    return tokens.color(onBackground ? "app-paper" : "app-paper-2");
  } catch (const std::exception&) {
    return dark ? vendrel::Color{0.2, 0.2, 0.2, 1} : vendrel::Color{0.95, 0.95, 0.95, 1};
  }
}

std::optional<Rim> theirRim(const vendrel::Tokens& tokens) {
  if (!tokenSet(tokens, "app-bubble-rim")) return std::nullopt;
  try {
    return Rim{1.5, tokens.color("app-bubble-rim")};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool bubbleNeedsRim(const vendrel::Color& fill, const vendrel::Color& ground) {
  double a = fill.luminance();
  double b = ground.luminance();
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) < 0.12;
}

double lookCorner(const vendrel::Tokens& tokens, std::string_view length, std::optional<double> most) {
  double base = tokens.lenOf(length);
  double scale = 1;
  try {
    scale = tokens.len("vendrel-radius-scale");
  } catch (const std::exception&) {
  }
  scale = std::max(0.0, scale);
  if (most) scale = std::min(scale, *most);
  return base * scale;
}

std::optional<Rim> lookRim(const vendrel::Tokens& tokens) {
  if (!tokenSet(tokens, "app-bubble-rim")) return std::nullopt;
  try {
    return Rim{tokens.len("vendrel-hairline"), tokens.color("vendrel-border")};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

BubblePair strongFill(const vendrel::Tokens& tokens) {
  if (tokens.attrs().count("theme-preset"))
    return {tokens.color("app-accent"), tokens.color("app-on-accent")};
  return {tokens.color("app-ink"), tokens.color("app-paper")};
}

}  // namespace looks
