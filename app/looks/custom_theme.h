#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/looks/choices.h"
#include "app/looks/rgb.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace looks {

// One row of the fonts a user-made look may ask for; the number is the row's place from 1.
struct LookFont {
  const char* key;
  const char* label;
  const char* family;
};
const std::vector<LookFont>& lookFonts();

// A look a user made: four colours, light or dark, an optional font and a name. It travels as a share code
// ("QX1"/"QX2" and URL-safe Base64) and is kept on the device as a list of such codes.
class CustomTheme {
 public:
  static constexpr std::size_t kMaxNameBytes = 40;

  std::string name;
  bool dark = false;
  Rgb paper;
  Rgb surface;
  Rgb ink;
  Rgb accent;
  std::optional<std::string> font;

  bool operator==(const CustomTheme& other) const { return code() == other.code(); }

  static std::optional<CustomTheme> decode(std::string_view text);
  std::string code() const;
  // The first thing wrong with the look, as the sentence the editor shows.
  std::optional<std::string> problem() const;
  std::string css() const;
  vendrel::Attrs attrs(const std::string& platform) const;
  Rgb onAccent() const;
  double inkLevel() const;
  int fontNumber() const;

  static std::optional<CustomTheme> used(const Choices& state);
  static std::vector<CustomTheme> saved(const Choices& state);
  static void save(Choices& state, const CustomTheme& look, const std::optional<CustomTheme>& replacing);
  static void use(Choices& state, const std::optional<CustomTheme>& look);
  static void remove(Choices& state, const CustomTheme& look);
};

// The name as stored and shown: ASCII white space trimmed from both ends.
std::string trimmedName(std::string_view name);
// Well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view text);
// A character below U+0020 or U+007F.
bool hasControl(std::string_view text);

}  // namespace looks
