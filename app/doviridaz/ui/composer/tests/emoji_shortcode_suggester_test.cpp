#include "app/doviridaz/ui/composer/emoji_shortcode_suggester.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/emoji_choices.h"
#include "app/doviridaz/message/utf16.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"

namespace doviridaz {
namespace {

using engine::ui::KeyEvent;
using engine::ui::KeyResult;
using engine::ui::KeyType;
namespace keys = engine::ui::keys;
using testing::MapChoices;

struct FakeApp : ComposerAppState {
  bool emoticons = true;
  MapChoices store;
  bool flag(std::string_view name, bool fallback) const override {
    return name == "emoticons" ? emoticons : fallback;
  }
  ChoiceStore& choices() override { return store; }
};

class SuggesterTest : public ::testing::Test {
 protected:
  SuggesterTest()
      : suggester(
            editing, [this] { return &app; },
            EmojiTableSource{[this] { return ready ? table : nullptr; },
                             [this](std::function<void()> done) {
                               ++loads;
                               whenLoaded = std::move(done);
                             }}) {}

  void type(const std::string& s) {
    for (char c : s)
      editing.replaceSelection(std::string(1, c));
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& m : suggester.found())
      out.push_back(toUtf8(m.code));
    return out;
  }
  static KeyEvent key(std::uint32_t k, int mods = 0, KeyType type = KeyType::down) {
    KeyEvent e;
    e.key = k;
    e.modifiers = mods;
    e.type = type;
    return e;
  }

  std::shared_ptr<const EmojiData> table =
      std::make_shared<const EmojiData>(EmojiData::parse("\U0001F604\t0\t1\tgrinning eyes\t\t\tsmile\n"
                                                         "\U0001F603\t0\t1\tgrinning big\t\t\tsmiley\n"
                                                         "\U0001F60F\t0\t1\tsmirking\t\t\tsmirk\n"
                                                         "\U0001F608\t0\t1\thorns\t\t\tsmiling_imp\n"
                                                         "\u2764\uFE0F\t0\t1\tred heart\t\t\theart\n"));
  bool ready = true;
  int loads = 0;
  std::function<void()> whenLoaded;
  FakeApp app;
  engine::ui::TextEditingController editing;
  EmojiShortcodeSuggester suggester;
};

TEST_F(SuggesterTest, AColonStartsTheLoadOnceAndTheListOpensWhenItEnds) {
  ready = false;
  type("a :");
  EXPECT_EQ(loads, 1);
  type("sm");
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(suggester.open());
  ready = true;
  whenLoaded();
  EXPECT_TRUE(suggester.open());
  EXPECT_EQ(suggester.query()->start, 2);
}

TEST_F(SuggesterTest, NoListForOneCharacterOrAColonAfterADigit) {
  type(":s");
  EXPECT_FALSE(suggester.open());
  type("m");
  EXPECT_TRUE(suggester.open());
  editing.setText("");
  type("10:30sm");
  EXPECT_FALSE(suggester.open());
}

TEST_F(SuggesterTest, EscapeKeepsTheSameQueryClosed) {
  type(":smi");
  ASSERT_TRUE(suggester.open());
  EXPECT_EQ(suggester.key(key(keys::escape)), KeyResult::handled);
  EXPECT_FALSE(suggester.open());
  editing.select(editing.extent(), editing.extent());  // a change of the selection alone
  EXPECT_FALSE(suggester.open());
  type("r");
  EXPECT_TRUE(suggester.open());
  EXPECT_EQ(codes(), std::vector<std::string>{"smirk"});
}

TEST_F(SuggesterTest, TheHighlightStaysWhileTheSameShortcodeGrows) {
  type(":smi");
  ASSERT_GE(suggester.found().size(), 3u);
  suggester.key(key(keys::down));
  suggester.key(key(keys::down, 0, KeyType::repeat));
  EXPECT_EQ(suggester.index(), 2);
  type("l");
  ASSERT_GE(suggester.found().size(), 3u);
  EXPECT_EQ(suggester.index(), 2);
  type(" :sm");
  EXPECT_TRUE(suggester.open());
  EXPECT_EQ(suggester.index(), 0);
}

TEST_F(SuggesterTest, ShiftEnterIsLeftToTheFieldAndRepeatsDoNotPick) {
  type(":sm");
  EXPECT_EQ(suggester.key(key(keys::enter, engine::ui::kShift)), std::nullopt);
  EXPECT_EQ(suggester.key(key(keys::enter, 0, KeyType::repeat)), KeyResult::handled);
  EXPECT_EQ(suggester.key(key(keys::tab, 0, KeyType::repeat)), KeyResult::handled);
  EXPECT_EQ(editing.text(), ":sm");
  type("\n");
  EXPECT_FALSE(suggester.open());
  EXPECT_EQ(suggester.key(key(keys::down)), std::nullopt);
}

TEST_F(SuggesterTest, PickReplacesTheShortcodeAndRemembersTheEmoji) {
  type("hi :hea");
  ASSERT_TRUE(suggester.open());
  EXPECT_EQ(suggester.key(key(keys::enter)), KeyResult::handled);
  EXPECT_EQ(editing.text(), "hi \u2764\uFE0F");
  EXPECT_EQ(editing.cursor(), static_cast<int>(editing.text().size()));
  EXPECT_FALSE(suggester.open());
  EXPECT_EQ(EmojiChoices(app.store).recent(), std::vector<std::u16string>{u"\u2764\uFE0F"});
}

TEST_F(SuggesterTest, PickAfterTheColonMovedDoesNothing) {
  type(":hea");
  const auto match = suggester.found().at(0);
  editing.setValue("x:hea", 5, 5);  // the colon moved and now follows a letter
  EXPECT_FALSE(suggester.open());
  suggester.pick(match);
  EXPECT_EQ(editing.text(), "x:hea");
}

TEST_F(SuggesterTest, EmoticonsFollowTheirSetting) {
  type("ok :) ");
  EXPECT_EQ(editing.text(), "ok \U0001F642 ");
  editing.setText("bye :)");
  suggester.finishFaces();
  EXPECT_EQ(editing.text(), "bye \U0001F642");

  app.emoticons = false;
  editing.setText("");
  type("ok :) ");
  EXPECT_EQ(editing.text(), "ok :) ");
  editing.setText("bye :)");
  suggester.finishFaces();
  EXPECT_EQ(editing.text(), "bye :)");
  editing.setText("");
  type("a :heart:");
  EXPECT_EQ(editing.text(), "a \u2764\uFE0F");
}

}  // namespace
}  // namespace doviridaz
