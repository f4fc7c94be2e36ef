#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/doviridaz/message/edit_state.h"

namespace doviridaz {

// Text emoticons such as ":)" and the emoji they become.
class Emoticons {
 public:
  Emoticons() = delete;

  // The emoji for an emoticon, exact and case-sensitive.
  static std::optional<std::u16string_view> emojiFor(std::u16string_view emoticon);
  // The edit with the emoticon before a just-typed space, tab or line feed turned into its emoji, or none.
  static std::optional<EditState> expand(const EditState& before, const EditState& after);
  // The text with the emoticon that ends it (before trailing white space) turned into its emoji.
  static std::u16string finished(std::u16string_view text);
};

}  // namespace doviridaz
