#pragma once

// What the emoji picker's grid area shows: the recent emoji and the categories, or the emoji found by words,
// each in the chosen skin tone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/doviridaz/message/emoji_data.h"
#include "engine/ui/text_components.h"

namespace doviridaz {

struct EmojiCategory {
  int id = 0;
  std::string tab;  // the tab's emoji
  std::string name;
};
// The picker's nine categories in order; category 2 (the tone components) has none.
const std::vector<EmojiCategory>& emojiCategories();

struct EmojiCell {
  std::string emoji;
  std::string label;
};

struct EmojiSection {
  int id = 0;  // a category, -1 for "Recent", -2 for the search results
  std::optional<std::string> heading;
  std::vector<EmojiCell> cells;
  std::optional<std::string> notice;  // the line shown when a search finds nothing
};

// No sections while the table is not loaded. The search text is trimmed; blank means the categories.
std::vector<EmojiSection> emojiSections(const EmojiData* table, std::string_view search,
                                        const std::vector<std::u16string>& recent, int tone);

// The entry in tone 1 to 5 when it has exactly five variants, else its own emoji.
std::u16string tonedEmoji(const EmojiEntry& entry, int tone);
// The raised hand of a tone (0 to 5) and the tone button's label.
std::string toneHand(int tone);
std::string toneLabel(int tone);

// Puts text at the field's selection (replacing a range), the caret right after it.
void insertEmoji(engine::ui::TextEditingController& controller, const std::string& text);

}  // namespace doviridaz
