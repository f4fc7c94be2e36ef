#include "app/doviridaz/ui/composer/suggestion_lists.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

ui::Child atFoot(ui::Child child, bool dark) {
  auto column = std::make_shared<ui::Column>(ui::Children{
      std::make_shared<ui::Expanded>(std::make_shared<ui::SizedBox>(0.0, 0.0)), std::move(child)});
  return settings::testing::themed(column, dark);
}

class SuggestionListsTest : public ::testing::Test {
 protected:
  std::shared_ptr<const EmojiData> table =
      std::make_shared<const EmojiData>(EmojiData::parse("\U0001F604\t0\t1\tgrinning eyes\t\t\tsmile\n"
                                                         "\U0001F603\t0\t1\tgrinning big\t\t\tsmiley\n"
                                                         "\U0001F60F\t0\t1\tsmirking\t\t\tsmirk\n"));
  ui::TextEditingController editing;
  EmojiShortcodeSuggester suggester{editing, [] { return nullptr; },
                                    EmojiTableSource{[this] { return table; }, nullptr}};
};

TEST_F(SuggestionListsTest, EmojiListFollowsTheSuggesterAndPicksOnTap) {
  ui::Harness h({420, 320});
  h.pump(atFoot(std::make_shared<EmojiSuggestions>(suggester), false));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("emoji-suggestions")).found());

  editing.setValue("hi :sm", 6, 6);
  h.settle();
  ASSERT_TRUE(h.byKey(ui::Key("emoji-suggestions")).found());
  EXPECT_TRUE(h.byText(":smirk:").found());
  EXPECT_TRUE(h.byKey(ui::Key("emoji-suggestion-smile")).found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/composer_emoji_suggestions.png"));

  h.tap(h.byKey(ui::Key("emoji-suggestion-smirk")));
  h.settle();
  EXPECT_EQ(editing.text(), "hi \U0001F60F");
  EXPECT_FALSE(h.byKey(ui::Key("emoji-suggestions")).found());
}

TEST_F(SuggestionListsTest, MentionListLabelsAndPicks) {
  EXPECT_EQ(mentionListLabel(1), "1 person to mention");
  EXPECT_EQ(mentionListLabel(0), "0 people to mention");
  EXPECT_EQ(mentionListLabel(3), "3 people to mention");

  std::vector<MentionPerson> people{{"u1", u"Ann Lee", u"ann", true, 0},
                                    {"u2", u"Bo", std::nullopt, false, 0}};
  for (bool dark : {false, true}) {
    std::optional<std::string> picked;
    ui::Harness h({420, 320});
    h.pump(atFoot(
        std::make_shared<MentionSuggestions>(people, 1, [&](const MentionPerson& p) { picked = p.id; }),
        dark));
    h.settle();
    EXPECT_TRUE(h.byText("@ann").found());
    EXPECT_TRUE(h.byText("Here now").found());
    EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/composer_mentions_" + (dark ? "dark" : "light") +
                           ".png"));
    h.tap(h.byKey(ui::Key("mention-u2")));
    h.settle();
    EXPECT_EQ(picked, "u2");
  }

  ui::Harness empty({420, 320});
  empty.pump(atFoot(std::make_shared<MentionSuggestions>(std::vector<MentionPerson>{}, 0, nullptr), false));
  empty.settle();
  EXPECT_FALSE(empty.byKey(ui::Key("mention-suggestions")).found());
}

}  // namespace
}  // namespace doviridaz
