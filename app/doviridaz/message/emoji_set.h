#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace doviridaz {

// An emoji font the user may choose to draw emoji with; the chosen id is the setting "emoji".
struct EmojiSet {
  std::string_view id;
  std::string_view label;
  std::optional<std::string_view> family;  // none: the system's own emoji
  std::string_view blurb;
};

const std::vector<EmojiSet>& offeredEmojiSets();
// The offered set with that id; the "system" set for any other id.
const EmojiSet& emojiSet(std::string_view id);
std::optional<std::string_view> emojiFamilyOf(std::string_view id);

}  // namespace doviridaz
