#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/looks/custom_theme.h"

namespace looks {

// A ".corvellook" file: one user-made look as JSON, optionally with the custom CSS its sender had on.
struct LookFile {
  // Files are outside input: beyond these the file is refused before it is parsed.
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;
  static constexpr int kMaxNesting = 16;

  CustomTheme theme;
  std::optional<std::string> css;
  std::vector<std::string> notices;

  static std::string write(const CustomTheme& theme, const std::string& css);
  // The file, or the sentence saying why it can't be taken in.
  static std::variant<LookFile, std::string> read(std::string_view text);
  static std::string fileName(const CustomTheme& theme);
};

// True when no array or object in a JSON text nests deeper than `most` (strings are skipped).
bool jsonNestingWithin(std::string_view text, int most);

}  // namespace looks
