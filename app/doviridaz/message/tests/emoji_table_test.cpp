#include <gtest/gtest.h>

#include <map>

#include "app/doviridaz/message/emoji_choices.h"
#include "app/doviridaz/message/emoji_data.h"
#include "app/doviridaz/message/emoji_set.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"

namespace doviridaz {
namespace {

using testing::MapChoices;

std::vector<std::string> emojiOf(const std::vector<EmojiEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    out.push_back(toUtf8(entry.emoji));
  }
  return out;
}

TEST(EmojiData, ParseSkipsLinesThatDoNotFit) {
  const auto table = EmojiData::parse(
      "A\t0\t1.0\tgrinning face\tface grin_big\t\tgrin smile\r\n"
      "\t0\t1.0\tno emoji\t\t\t\n"
      "B\t1\t16.0\ttoo new\t\t\t\n"
      "C\tx\tnope\todd one\t\tc1 c2 c3 c4 c5\t  odd  \textra\n"
      "D\t1\t1.0\tshort\t\t\n"
      "\n");
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].keywords, (std::vector<std::u16string>{u"face", u"grin big"}));
  EXPECT_EQ(table.entries[0].shortcodes, (std::vector<std::u16string>{u"grin", u"smile"}));
  EXPECT_EQ(table.entries[1].group, 0);
  EXPECT_EQ(table.entries[1].tones.size(), 5u);
  EXPECT_EQ(table.entries[1].shortcodes, (std::vector<std::u16string>{u"odd"}));
}

TEST(EmojiData, Search) {
  const auto table = EmojiData::parse(
      "A\t0\t1\tgrinning face\tface grin\t\tgrinning\n"
      "B\t0\t1\tsmiling face\tface smile happy\t\tsmile\n"
      "C\t0\t1\tcat face\tcat pet\t\tcat\n"
      "D\t0\t1\tface-off\tduel\t\tfaceoff\n");
  EXPECT_TRUE(table.search(u" : ").empty());
  EXPECT_TRUE(table.search(u"").empty());
  EXPECT_EQ(emojiOf(table.search(u":smile:")), (std::vector<std::string>{"B"}));
  // "face" begins a name word of A, B and C (50) and the code of D (60).
  EXPECT_EQ(emojiOf(table.search(u"Face")), (std::vector<std::string>{"D", "A", "B", "C"}));
  // Both words must score; the scores add up.
  EXPECT_EQ(emojiOf(table.search(u"face hap")), (std::vector<std::string>{"B"}));
  EXPECT_EQ(emojiOf(table.search(u"pet face")), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(table.search(u"face zebra").empty());

  std::string many;
  for (int i = 0; i < 90; ++i) {
    many += std::to_string(i) + "\t0\t1\tsame\t\t\t\n";
  }
  const auto found = EmojiData::parse(many).search(u"same");
  ASSERT_EQ(found.size(), 80u);
  EXPECT_EQ(found.front().emoji, u"0");
  EXPECT_EQ(found.back().emoji, u"79");
}

TEST(EmojiData, TheBuiltTableLoads) {
  const auto table = EmojiData::load(ZELKO_BINARY_DIR "/bin");
  ASSERT_GT(table->entries.size(), 1000u);
  EXPECT_EQ(EmojiData::load("/nonexistent"), table);  // shared once loaded
  const auto waving = table->search(u"waving_hand");
  ASSERT_FALSE(waving.empty());
  EXPECT_EQ(waving[0].emoji, u"\U0001F44B");
  EXPECT_EQ(waving[0].group, 1);
  EXPECT_EQ(waving[0].tones.size(), 5u);
  std::map<int, int> groups;
  for (const auto& entry : table->entries) {
    ++groups[entry.group];
  }
  EXPECT_EQ(groups.size(), 10u);
}

TEST(EmojiChoices, RecentAndTone) {
  MapChoices store;
  EmojiChoices choices(store);
  EXPECT_TRUE(choices.recent().empty());
  for (int i = 0; i < 33; ++i) {
    choices.used(u"e" + toUtf16(std::to_string(i)));
  }
  auto recent = choices.recent();
  ASSERT_EQ(recent.size(), 32u);
  EXPECT_EQ(recent.front(), u"e32");
  EXPECT_EQ(recent.back(), u"e1");
  choices.used(u"e5");
  EXPECT_EQ(choices.recent().front(), u"e5");
  EXPECT_EQ(choices.recent().size(), 32u);

  EXPECT_EQ(choices.tone(), 0);
  choices.setTone(9);
  EXPECT_EQ(store.values["emoji_tone"], "5");
  choices.setTone(-1);
  EXPECT_EQ(store.values["emoji_tone"], "0");
  store.values["emoji_tone"] = "7";
  EXPECT_EQ(choices.tone(), 7);
  store.values["emoji_tone"] = "x";
  EXPECT_EQ(choices.tone(), 0);
}

TEST(EmojiSet, Offered) {
  EXPECT_EQ(offeredEmojiSets().size(), 5u);
  EXPECT_EQ(emojiSet("unknown").id, "system");
  EXPECT_EQ(emojiFamilyOf("unknown"), std::nullopt);
  EXPECT_EQ(emojiFamilyOf("twemoji"), "Zelko Emoji Twemoji");
}

}  // namespace
}  // namespace doviridaz
