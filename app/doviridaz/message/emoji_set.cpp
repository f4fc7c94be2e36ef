#include "app/doviridaz/message/emoji_set.h"

namespace doviridaz {

const std::vector<EmojiSet>& offeredEmojiSets() {
  static const std::vector<EmojiSet> sets = {
      {"system", "This phone's", std::nullopt,
       "What Android draws: Samsung's on a Galaxy, Google's on a Pixel."},
      {"noto", "Noto", "Zelko Emoji Noto", "Google's, as on a Pixel and in Google Messages."},
      {"twemoji", "Twemoji", "Zelko Emoji Twemoji", "Flat and bright, from Twitter and Discord."},
      {"openmoji", "OpenMoji", "Zelko Emoji OpenMoji", "Hand-drawn outlines with flat colour."},
      {"outline", "Outline", "Zelko Emoji Outline", "One colour, in the text's own ink."},
  };
  return sets;
}

const EmojiSet& emojiSet(std::string_view id) {
  for (const auto& set : offeredEmojiSets()) {
    if (set.id == id) {
      return set;
    }
  }
  return offeredEmojiSets().front();
}

std::optional<std::string_view> emojiFamilyOf(std::string_view id) {
  return emojiSet(id).family;
}

}  // namespace doviridaz
