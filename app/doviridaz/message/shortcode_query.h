#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doviridaz {

// A shortcode being typed after a colon, ending at the caret.
struct ShortcodeQuery {
  int start = 0;        // the opening colon
  std::u16string text;  // at least 2 code characters

  bool operator==(const ShortcodeQuery&) const = default;

  // None unless a colon that does not follow a letter or number opens 2 or more code characters.
  static std::optional<ShortcodeQuery> at(std::u16string_view text, int caret);
};

}  // namespace doviridaz
