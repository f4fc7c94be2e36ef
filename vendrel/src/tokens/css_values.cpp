#include "vendrel/src/tokens/css_values.h"

#include <cmath>
#include <limits>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_text.h"

namespace vendrel {

using namespace css_text;

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

bool looksLikeLength(const std::string& word) {
  std::string w = lower(word);
  if (w.empty()) return false;
  char c = w[0];
  return c == '-' || c == '+' || c == '.' || isDigit(c) || startsWith(w, "calc(") || startsWith(w, "clamp(") ||
         startsWith(w, "min(") || startsWith(w, "max(");
}

CssShadow shadowLayer(const std::string& layer, const CssContext& context) {
  CssShadow shadow;
  std::vector<double> lengths;
  std::vector<std::string> colorWords;
  for (const std::string& word : splitTop(layer, ' ')) {
    if (equalsIgnoringCase(word, "inset")) {
      shadow.inset = true;
    } else if (colorWords.empty() && looksLikeLength(word)) {
      lengths.push_back(evalNumber(word, context));
    } else {
      colorWords.push_back(word);
    }
  }
  if (lengths.size() < 2) throw CssFormatException("not a shadow: " + quoted(layer));
  shadow.dx = lengths[0];
  shadow.dy = lengths[1];
  shadow.blur = lengths.size() > 2 ? lengths[2] : 0;
  shadow.spread = lengths.size() > 3 ? lengths[3] : 0;
  if (!colorWords.empty()) shadow.color = evalColor(join(colorWords, 0, colorWords.size()), context).toColor();
  return shadow;
}

// A plain decimal number, nothing else: no units, no expressions, no words.
double plainDecimal(std::string_view text) {
  std::string_view t = trim(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  }
  if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t p = i + 1;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
    std::size_t expDigits = 0;
    while (p < t.size() && isDigit(t[p])) ++p, ++expDigits;
    if (expDigits > 0) i = p;
  }
  if (digits == 0 || i != t.size()) throw NumberFormatError("not a number: " + std::string(text));
  double value = std::strtod(std::string(t).c_str(), nullptr);
  if (!std::isfinite(value)) throw CssFormatException("not a finite number: " + quoted(text));
  return value;
}

double sideAngle(const std::string& word, bool& isSide) {
  isSide = true;
  if (word == "top") return 0;
  if (word == "right") return 90;
  if (word == "bottom") return 180;
  if (word == "left") return 270;
  isSide = false;
  return 0;
}

double directionAngle(const std::string& direction, const CssContext& context) {
  std::vector<std::string> words = splitTop(direction, ' ');
  if (words.front() == "to") {
    std::vector<double> sides;
    for (std::size_t i = 1; i < words.size(); ++i) {
      bool isSide;
      double angle = sideAngle(words[i], isSide);
      if (!isSide) break;
      sides.push_back(angle);
    }
    if (sides.size() == 1) return sides[0];
    if (sides.size() == 2) {
      if (std::abs(sides[0] - sides[1]) == 270) return 315;
      return (sides[0] + sides[1]) / 2;
    }
    return 180;
  }
  if (words.front() == "in") return 180;
  return evalNumber(words.front(), context);
}

bool isDirection(const std::string& first) {
  if (startsWith(first, "to ")) return true;
  std::vector<std::string> words = splitTop(first, ' ');
  if (words.empty()) return false;
  char c = first[0];
  if ((c == '-' || c == '+' || c == '.' || isDigit(c)) && (endsWith(words[0], "deg") || endsWith(words[0], "turn"))) {
    return true;
  }
  return words[0] == "in";
}

}  // namespace

std::vector<CssShadow> evalShadows(std::string_view text, const CssContext& context) {
  if (text.size() > kMaxValueLength) {
    throw CssFormatException("value too long: " + std::to_string(text.size()) + " characters");
  }
  std::string_view value = trim(text);
  std::vector<CssShadow> layers;
  if (value.empty() || equalsIgnoringCase(value, "none")) return layers;
  for (const std::string& layer : splitTop(value, ',')) layers.push_back(shadowLayer(layer, context));
  return layers;
}

Curve evalCurve(std::string_view text) {
  std::string value = lower(trim(text));
  if (value == "linear") return Curve::identity();
  if (value == "ease") return Curve::cubic(0.25, 0.1, 0.25, 1);
  if (value == "ease-in") return Curve::cubic(0.42, 0, 1, 1);
  if (value == "ease-out") return Curve::cubic(0, 0, 0.58, 1);
  if (value == "ease-in-out") return Curve::cubic(0.42, 0, 0.58, 1);
  if (auto call = cssCall(value); call && call->first == "cubic-bezier") {
    std::vector<std::string> args = splitTop(call->second, ',');
    if (args.size() != 4) throw CssFormatException("cubic-bezier() takes four: " + quoted(text));
    return Curve::cubic(plainDecimal(args[0]), plainDecimal(args[1]), plainDecimal(args[2]), plainDecimal(args[3]));
  }
  throw CssFormatException("not an easing: " + quoted(text));
}

Duration evalDuration(std::string_view text) {
  double micros = std::round(evalNumber(text) * 1000);
  // Beyond this a duration cannot be held in whole microseconds.
  if (std::abs(micros) >= 9.0e18) throw CssFormatException("duration out of range: " + quoted(text));
  return Duration(static_cast<Duration::rep>(micros));
}

Transition evalTransition(std::string_view text) {
  std::vector<std::string> words = splitTop(trim(text), ' ');
  if (words.empty()) throw CssFormatException("not a transition: " + quoted(text));
  Duration duration = evalDuration(words[0]);
  Curve curve = words.size() > 1 ? evalCurve(join(words, 1, words.size())) : Curve::identity();
  return {curve, duration};
}

std::optional<CssLinearGradient> evalGradient(std::string_view text, const CssContext& context) {
  if (text.size() > kMaxValueLength) {
    throw CssFormatException("value too long: " + std::to_string(text.size()) + " characters");
  }
  std::string_view value = trim(text);
  if (value.empty() || equalsIgnoringCase(value, "none")) return std::nullopt;
  auto call = cssCall(value);
  if (!call || call->first != "linear-gradient") {
    throw CssFormatException("not a linear gradient: " + quoted(text));
  }
  std::vector<std::string> args = splitTop(call->second, ',');
  CssLinearGradient gradient;
  bool inOklch = false;
  std::size_t firstStop = 0;
  std::string first = lower(args.front());
  if (isDirection(first)) {
    gradient.angle = directionAngle(first, context);
    inOklch = first.find("in oklch") != std::string::npos || first.find("in oklab") != std::string::npos;
    firstStop = 1;
  }

  std::vector<Oklch> colors;
  std::vector<std::optional<double>> positions;
  for (std::size_t a = firstStop; a < args.size(); ++a) {
    std::vector<std::string> words = splitTop(args[a], ' ');
    std::vector<double> stops;
    while (words.size() > 1 && endsWith(words.back(), "%")) {
      stops.insert(stops.begin(), evalNumber(words.back(), context) / 100);
      words.pop_back();
    }
    Oklch color = evalColor(join(words, 0, words.size()), context);
    if (stops.empty()) {
      colors.push_back(color);
      positions.push_back(std::nullopt);
    }
    for (double stop : stops) {
      colors.push_back(color);
      positions.push_back(stop);
    }
  }
  if (colors.size() < 2) throw CssFormatException("a gradient needs two stops: " + quoted(text));

  if (!positions.front()) positions.front() = 0.0;
  if (!positions.back()) positions.back() = 1.0;
  for (std::size_t k = 1; k < positions.size(); ++k) {
    if (positions[k]) continue;
    std::size_t j = k;
    while (!positions[j]) ++j;
    double p = *positions[k - 1], q = *positions[j];
    for (std::size_t m = k; m < j; ++m) {
      positions[m] = p + static_cast<double>(m - k + 1) * (q - p) / static_cast<double>(j - k + 1);
    }
    k = j;
  }

  for (std::size_t i = 0; i < colors.size(); ++i) {
    if (i > 0 && (inOklch || colors[i - 1].alpha == 0 || colors[i].alpha == 0)) {
      double p = *positions[i - 1], q = *positions[i];
      for (int step = 1; step <= 6; ++step) {
        double e = step / 7.0;
        gradient.colors.push_back(Oklch::mix(colors[i - 1], colors[i], 1 - e, e).toColor());
        gradient.stops.push_back(p + (q - p) * e);
      }
    }
    gradient.colors.push_back(colors[i].toColor());
    gradient.stops.push_back(*positions[i]);
  }
  return gradient;
}

}  // namespace vendrel
