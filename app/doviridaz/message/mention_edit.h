#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/mention.h"

namespace doviridaz {

// Where an edit changed a text: from `start`, up to `oldEnd` in the old text and `newEnd` in the new.
struct EditRegion {
  int start = 0;
  int oldEnd = 0;
  int newEnd = 0;

  bool operator==(const EditRegion&) const = default;
};

// Mentions fitted to an edit; when a removal cut into a mention the edit is widened to take the whole
// mention, and `text` and `caret` say what the composer holds instead.
struct MentionEdit {
  std::vector<Mention> mentions;
  std::optional<std::u16string> text;
  std::optional<int> caret;

  // Unknown selections and carets are nullopt.
  static MentionEdit of(const std::vector<Mention>& mentions, std::u16string_view newText,
                        std::optional<int> newCaret, std::u16string_view oldText, std::optional<int> oldEnd,
                        std::optional<int> oldStart);
  static EditRegion region(std::u16string_view oldText, std::u16string_view newText,
                           std::optional<int> newCaret, std::optional<int> oldEnd,
                           std::optional<int> oldStart);
};

}  // namespace doviridaz
