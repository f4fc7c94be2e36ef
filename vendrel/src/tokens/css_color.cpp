#include <cmath>
#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_text.h"
#include "vendrel/src/tokens/css_values.h"

namespace vendrel {

using namespace css_text;

namespace {

constexpr int kMaxColorNesting = 16;

// Colours nest through relative oklch() and color-mix(); a shared look file must not nest them without end.
thread_local int colorDepth = 0;

struct ColorNest {
  explicit ColorNest(std::string_view text) {
    if (++colorDepth > kMaxColorNesting) {
      --colorDepth;
      throw CssFormatException("nested too deeply in " + quoted(text));
    }
  }
  ~ColorNest() { --colorDepth; }
};

bool endsWith(std::string_view text, char c) { return !text.empty() && text.back() == c; }

std::string join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw NumberFormatError("invalid radix-16 number");
}

Oklch hexColor(std::string_view digits, std::string_view original) {
  std::string hex(digits);
  if (hex.size() == 3 || hex.size() == 4) {
    std::string doubled;
    for (char c : hex) doubled += std::string(2, c);
    hex = doubled;
  }
  if (hex.size() != 6 && hex.size() != 8) throw CssFormatException("not a colour: " + quoted(original));
  auto pair = [&](std::size_t i) { return (hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1])) / 255.0; };
  return Oklch::fromSrgb(pair(0), pair(1), pair(2), hex.size() == 8 ? pair(3) : 1.0);
}

double alphaOf(std::string_view text, const CssContext& context) {
  double v = evalNumber(text, context);
  return endsWith(trim(text), '%') ? v / 100 : v;
}

Oklch rgbColor(const std::string& args, const CssContext& context) {
  std::vector<std::string> parts = splitTop(args, '/');
  std::optional<std::string> alpha;
  if (parts.size() > 1) alpha = parts[1];
  bool commas = parts[0].find(',') != std::string::npos;
  std::vector<std::string> channels = splitTop(parts[0], commas ? ',' : ' ');
  if (channels.size() == 4) {
    alpha = channels[3];
    channels.pop_back();
  }
  if (channels.size() != 3) throw CssFormatException("rgb() takes three channels: " + quoted(args));
  double rgb[3];
  for (int i = 0; i < 3; ++i) {
    double v = evalNumber(channels[i], context);
    rgb[i] = endsWith(channels[i], '%') ? v / 100 : v / 255;
  }
  return Oklch::fromSrgb(rgb[0], rgb[1], rgb[2], alpha ? alphaOf(*alpha, context) : 1.0);
}

// Replaces the channel names of a relative colour that stand alone as words by the base colour's values.
std::string substitute(std::string_view text, const Oklch& base) {
  struct Name {
    std::string_view word;
    double value;
  };
  const Name names[] = {{"alpha", base.alpha}, {"l", base.l}, {"c", base.c}, {"h", base.h}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    char before = i > 0 ? text[i - 1] : ' ';
    if (!(isWord(before) || before == '.' || before == '-')) {
      for (const Name& name : names) {
        if (text.substr(i, name.word.size()) != name.word) continue;
        std::size_t after = i + name.word.size();
        char next = after < text.size() ? text[after] : ' ';
        if (isWord(next) || next == '(' || next == '-') continue;
        out += shortestDecimal(name.value);
        i = after;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

Oklch oklchColor(const std::string& args, const CssContext& context, std::optional<Oklch> current) {
  std::vector<std::string> parts = splitTop(args, '/');
  std::vector<std::string> words = splitTop(parts[0], ' ');
  std::optional<std::string> alpha;
  if (parts.size() > 1) alpha = parts[1];
  if (words.size() >= 2 && words[0] == "from") {
    Oklch base = evalColor(words[1], context, current);
    words.erase(words.begin(), words.begin() + 2);
    for (std::string& word : words) word = substitute(word, base);
    if (alpha) alpha = substitute(*alpha, base);
  }
  if (words.size() != 3) throw CssFormatException("oklch() takes three channels: " + quoted(args));
  double l = evalNumber(words[0], context);
  if (endsWith(words[0], '%')) l /= 100;
  double c = evalNumber(words[1], context);
  if (endsWith(words[1], '%')) c = c / 100 * 0.4;
  double h = words[2] == "none" ? 0 : evalNumber(words[2], context);
  h = std::fmod(h, 360);
  if (h < 0) h += 360;
  if (h >= 360) h = 0;
  return {l, c, h, alpha ? alphaOf(*alpha, context) : 1.0};
}

struct MixArgument {
  Oklch color;
  std::optional<double> percentage;
};

MixArgument mixArgument(const std::string& arg, const CssContext& context, std::optional<Oklch> current) {
  std::vector<std::string> words = splitTop(arg, ' ');
  if (words.size() >= 2 && endsWith(words.back(), '%')) {
    return {evalColor(join(words, 0, words.size() - 1), context, current), evalNumber(words.back(), context) / 100};
  }
  if (words.size() >= 2 && endsWith(words.front(), '%')) {
    return {evalColor(join(words, 1, words.size()), context, current), evalNumber(words.front(), context) / 100};
  }
  return {evalColor(arg, context, current), std::nullopt};
}

Oklch colorMix(const std::string& args, const CssContext& context, std::optional<Oklch> current) {
  std::vector<std::string> parts = splitTop(args, ',');
  if (parts.size() != 3) throw CssFormatException("color-mix() takes a space and two colours: " + quoted(args));
  MixArgument first = mixArgument(parts[1], context, current);
  MixArgument second = mixArgument(parts[2], context, current);
  double p1 = first.percentage ? *first.percentage : second.percentage ? 1 - *second.percentage : 0.5;
  double p2 = second.percentage ? *second.percentage : 1 - p1;
  double sum = p1 + p2;
  if (!(sum > 0)) return Oklch::transparent;
  double multiplier = std::min(sum, 1.0);
  double w1 = p1 / sum, w2 = p2 / sum;
  Oklch mixed;
  if (lower(parts[0]).find("srgb") != std::string::npos) {
    Color a = first.color.toColor(), b = second.color.toColor();
    double alpha = a.a * w1 + b.a * w2;
    if (!(alpha > 0)) return Oklch::transparent;
    auto channel = [&](double x, double y) { return (x * a.a * w1 + y * b.a * w2) / alpha; };
    mixed = Oklch::fromSrgb(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), alpha);
  } else {
    mixed = Oklch::mix(first.color, second.color, w1, w2);
  }
  if (multiplier != 1) mixed.alpha *= multiplier;
  return mixed;
}

}  // namespace

Oklch evalColor(std::string_view text, const CssContext& context, std::optional<Oklch> current) {
  if (text.size() > kMaxValueLength) {
    throw CssFormatException("value too long: " + std::to_string(text.size()) + " characters");
  }
  ColorNest nest(text);
  std::string value = lower(trim(text));
  if (value == "transparent") return Oklch::transparent;
  if (value == "white") return Oklch::white;
  if (value == "black") return Oklch::black;
  if (value == "currentcolor") return current ? *current : Oklch::black;
  if (!value.empty() && value[0] == '#') return hexColor(std::string_view(value).substr(1), text);
  if (auto call = cssCall(value)) {
    const auto& [name, args] = *call;
    if (name == "rgb" || name == "rgba") return rgbColor(args, context);
    if (name == "oklch") return oklchColor(args, context, current);
    if (name == "color-mix") return colorMix(args, context, current);
  }
  throw CssFormatException("not a colour: " + quoted(text));
}

}  // namespace vendrel
