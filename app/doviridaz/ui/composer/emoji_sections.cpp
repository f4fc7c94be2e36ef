#include "app/doviridaz/ui/composer/emoji_sections.h"

#include "app/doviridaz/message/utf16.h"
#include "base/text.h"

namespace doviridaz {

const std::vector<EmojiCategory>& emojiCategories() {
  static const std::vector<EmojiCategory> categories{
      {0, "\U0001F600", "Smileys"},           {1, "\U0001F44B", "People"},
      {3, "\U0001F43B", "Animals & nature"},  {4, "\U0001F354", "Food & drink"},
      {5, "\u2708\uFE0F", "Travel & places"}, {6, "\u26BD", "Activities"},
      {7, "\U0001F4A1", "Objects"},           {8, "\U0001F49F", "Symbols"},
      {9, "\U0001F3F3\uFE0F", "Flags"},
  };
  return categories;
}

std::u16string tonedEmoji(const EmojiEntry& entry, int tone) {
  if (tone >= 1 && tone <= 5 && entry.tones.size() == 5) return entry.tones[tone - 1];
  return entry.emoji;
}

std::string toneHand(int tone) {
  static const char* hands[] = {"\u270B",           "\u270B\U0001F3FB", "\u270B\U0001F3FC",
                                "\u270B\U0001F3FD", "\u270B\U0001F3FE", "\u270B\U0001F3FF"};
  return hands[tone >= 0 && tone <= 5 ? tone : 0];
}

std::string toneLabel(int tone) {
  return tone == 0 ? "No skin tone" : "Skin tone " + std::to_string(tone);
}

std::vector<EmojiSection> emojiSections(const EmojiData* table, std::string_view search,
                                        const std::vector<std::u16string>& recent, int tone) {
  std::vector<EmojiSection> out;
  if (!table) return out;
  const std::string words(base::trimmed(search));
  const auto cell = [&](const EmojiEntry& e) {
    return EmojiCell{toUtf8(tonedEmoji(e, tone)), toUtf8(e.name)};
  };
  if (!words.empty()) {
    EmojiSection found{-2, std::nullopt, {}, std::nullopt};
    for (const auto& e : table->search(toUtf16(words)))
      found.cells.push_back(cell(e));
    if (found.cells.empty()) found.notice = "No emoji for \"" + words + "\"";
    out.push_back(std::move(found));
    return out;
  }
  if (!recent.empty()) {
    EmojiSection section{-1, "Recent", {}, std::nullopt};
    for (const auto& r : recent)
      section.cells.push_back({toUtf8(r), toUtf8(r)});
    out.push_back(std::move(section));
  }
  for (const auto& category : emojiCategories()) {
    EmojiSection section{category.id, category.name, {}, std::nullopt};
    for (const auto& e : table->entries)
      if (e.group == category.id) section.cells.push_back(cell(e));
    out.push_back(std::move(section));
  }
  return out;
}

void insertEmoji(engine::ui::TextEditingController& controller, const std::string& text) {
  const int start = controller.selectionStart(), end = controller.selectionEnd();
  const std::string next = controller.text().substr(0, start) + text + controller.text().substr(end);
  const int caret = start + static_cast<int>(text.size());
  controller.setValue(next, caret, caret);
}

}  // namespace doviridaz
