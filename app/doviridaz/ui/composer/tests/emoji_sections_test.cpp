#include "app/doviridaz/ui/composer/emoji_sections.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

const EmojiData kTable = EmojiData::parse(
    "\U0001F600\t0\t1\tgrinning face\tface happy\t\tgrinning\n"
    "\U0001F44D\t1\t1\tthumbs up\thand yes\tT1 T2 T3 T4 T5\t+1\n"
    "\U0001F3FB\t2\t1\tlight skin tone\ttone\t\t\n"
    "\U0001F436\t3\t1\tdog face\tdog pet\t\tdog\n");

std::vector<std::string> emoji(const EmojiSection& s) {
  std::vector<std::string> out;
  for (const auto& c : s.cells)
    out.push_back(c.emoji);
  return out;
}

TEST(EmojiSections, NothingWhileTheTableLoads) {
  EXPECT_TRUE(emojiSections(nullptr, "", {}, 0).empty());
}

TEST(EmojiSections, BlankSearchShowsEveryCategoryAndRecentOnlyWhenThereIsOne) {
  for (const char* blank : {"", "   "}) {
    const auto sections = emojiSections(&kTable, blank, {}, 0);
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections[0].heading, "Smileys");
    EXPECT_EQ(sections[2].id, 3);
    EXPECT_EQ(emoji(sections[2]), std::vector<std::string>{"\U0001F436"});
    EXPECT_TRUE(sections[8].cells.empty());  // a category without entries keeps its heading
    EXPECT_EQ(sections[8].heading, "Flags");
  }
  const auto withRecent = emojiSections(&kTable, "", {u"\U0001F44D\U0001F3FD"}, 3);
  ASSERT_EQ(withRecent.size(), 10u);
  EXPECT_EQ(withRecent[0].id, -1);
  EXPECT_EQ(withRecent[0].heading, "Recent");
  EXPECT_EQ(withRecent[0].cells[0].label, "\U0001F44D\U0001F3FD");
}

TEST(EmojiSections, ToneAppliesToEntriesWithFiveVariantsOnly) {
  auto sections = emojiSections(&kTable, "", {u"\U0001F44D"}, 3);
  EXPECT_EQ(emoji(sections[0]), std::vector<std::string>{"\U0001F44D"});  // recent keep their form
  EXPECT_EQ(emoji(sections[2]), std::vector<std::string>{"T3"});
  EXPECT_EQ(emoji(sections[1]), std::vector<std::string>{"\U0001F600"});
  EXPECT_EQ(emoji(emojiSections(&kTable, "thumbs", {}, 3)[0]), std::vector<std::string>{"T3"});
  EXPECT_EQ(emoji(emojiSections(&kTable, "thumbs", {}, 9)[0]), std::vector<std::string>{"\U0001F44D"});
}

TEST(EmojiSections, SearchFindsOrSaysSo) {
  auto found = emojiSections(&kTable, " dog ", {}, 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].heading);
  EXPECT_EQ(found[0].cells.at(0).label, "dog face");
  found = emojiSections(&kTable, "zebra", {}, 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].cells.empty());
  EXPECT_EQ(found[0].notice, "No emoji for \"zebra\"");
}

TEST(EmojiSections, ToneHandsAndLabels) {
  EXPECT_EQ(toneHand(0), "\u270B");
  EXPECT_EQ(toneHand(5), "\u270B\U0001F3FF");
  EXPECT_EQ(toneLabel(0), "No skin tone");
  EXPECT_EQ(toneLabel(4), "Skin tone 4");
}

TEST(EmojiSections, InsertEmojiAtTheCaretOrOverTheSelection) {
  engine::ui::TextEditingController field("ab");
  field.select(1, 1);
  insertEmoji(field, "\U0001F600");
  EXPECT_EQ(field.text(), "a\U0001F600b");
  EXPECT_EQ(field.cursor(), 5);
  field.select(0, 1);
  insertEmoji(field, "X");
  EXPECT_EQ(field.text(), "X\U0001F600b");
  EXPECT_EQ(field.base(), 1);
  EXPECT_EQ(field.extent(), 1);
}

}  // namespace
}  // namespace doviridaz
