#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vendrel/src/tokens/color.h"

namespace vendrel {

struct FontFeature {
  std::string tag;  // four-letter OpenType tag
  int value = 1;
  bool operator==(const FontFeature&) const = default;
};

struct FontVariation {
  std::string axis;
  double value = 0;
  bool operator==(const FontVariation&) const = default;
};

struct TextShadow {
  Color color;
  double dx = 0;
  double dy = 0;
  double blurRadius = 0;
  bool operator==(const TextShadow&) const = default;
};

// Font features for every text that is not monospace, and extra fallback families per family name.
struct VendrelTypography {
  std::vector<FontFeature> features;
  std::map<std::string, std::vector<std::string>> fallbacks;
};

// What the text layer needs to lay out and paint a run of text.
struct TextStyle {
  bool inherit = false;
  std::optional<Color> color;
  std::optional<double> fontSize;
  int weight = 400;  // 100..900
  double letterSpacing = 0;
  std::optional<double> height;  // a multiple of the font size
  bool evenLeading = true;       // leading spread evenly above and below
  std::optional<std::vector<TextShadow>> shadows;
  std::optional<std::vector<FontFeature>> features;
  std::vector<FontVariation> variations;
  std::optional<std::string> family;
  std::optional<std::vector<std::string>> fallbacks;
};

}  // namespace vendrel
