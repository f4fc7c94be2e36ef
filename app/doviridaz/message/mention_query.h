#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/mention.h"

namespace doviridaz {

// What the user is typing after an "@" at the caret, for the suggestion list.
struct MentionQuery {
  int start = 0;        // the "@"
  std::u16string text;  // between the "@" and the caret

  bool operator==(const MentionQuery&) const = default;
  std::string toString() const;

  // None when no mention is being typed: an "@" inside a word, address or path, a line break, a typed text
  // over 40 characters or starting with a space, or an "@" that already belongs to a mention.
  static std::optional<MentionQuery> at(std::u16string_view text, int caret,
                                        const std::vector<Mention>& mentions);
};

}  // namespace doviridaz
