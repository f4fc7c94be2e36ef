#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/looks/choices.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace looks {

struct CustomCssResult {
  std::string css;
  std::vector<std::string> problems;
  int count = 0;
};

// The user's own CSS over the look. Only custom properties on selectors the app's sheets can match are
// read; a declaration that would stop a token from being read, or the words from being readable, is left out
// with a sentence saying why. What remains is written back as boosted rules.
class CustomCss {
 public:
  static constexpr std::size_t kMaxChars = 20000;
  static constexpr std::size_t kMaxEntries = 400;

  struct Entry {
    std::string selector;
    std::string name;
    std::string value;
  };

  static bool on(const Choices& state);
  static std::string text(const Choices& state);
  static std::string used(const Choices& state);
  static void save(Choices& state, const std::string& text, bool on);

  static CustomCssResult check(std::string_view text, const std::shared_ptr<const vendrel::TokenSheet>& sheet,
                               const std::vector<vendrel::Attrs>& sets);

  static std::vector<Entry> read(std::string_view text, std::vector<std::string>& problems);
  static std::string write(const std::vector<Entry>& entries);
  static std::string shortened(std::string_view text);
  static bool isName(std::string_view name);
  static bool isSelector(std::string_view part);

  // Every property name the base sheets declare, sorted; filled when the sheets are loaded.
  static std::vector<std::string> known;
  // The last check the accent sheets ran, or none while custom CSS is off or blank.
  static std::optional<CustomCssResult> lastCheck;
};

// The first `units` UTF-16 code units of a UTF-8 text, never cutting a character in two.
std::string cutUtf16(std::string_view text, std::size_t units);

}  // namespace looks
