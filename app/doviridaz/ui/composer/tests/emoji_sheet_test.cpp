#include "app/doviridaz/ui/composer/emoji_sheet.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/emoji_choices.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::MapChoices;

class EmojiSheetTest : public ::testing::Test {
 protected:
  ui::Child sheet(bool dark) {
    auto s = std::make_shared<EmojiSheet>(
        choices,
        EmojiTableSource{[this] { return ready ? table : nullptr; },
                         [this](std::function<void()> done) { whenLoaded = done; }},
        [this](const std::string& e) { picks.push_back(e); });
    s->onClose = [this] { ++closes; };
    return settings::testing::themed(std::make_shared<ui::Align>(ui::Alignment::bottomRight(), s), dark);
  }
  std::shared_ptr<const EmojiData> table = std::make_shared<const EmojiData>(EmojiData::parse(
      "\U0001F600\t0\t1\tgrinning face\tface happy\t\tgrinning\n"
      "\U0001F602\t0\t1\tface with tears of joy\tface joy\t\tjoy\n"
      "\U0001F44D\t1\t1\tthumbs up\thand yes\t\U0001F44D\U0001F3FB \U0001F44D\U0001F3FC \U0001F44D\U0001F3FD "
      "\U0001F44D\U0001F3FE \U0001F44D\U0001F3FF\t+1\n"
      "\U0001F436\t3\t1\tdog face\tdog pet\t\tdog\n"));
  bool ready = true;
  std::function<void()> whenLoaded;
  MapChoices choices;
  std::vector<std::string> picks;
  int closes = 0;
};

TEST_F(EmojiSheetTest, PicksGoOutAtOnceAndRecentAppears) {
  ui::Harness h({480, 640});
  h.pump(sheet(false));
  h.settle();
  EXPECT_FALSE(h.byText("RECENT").found());
  EXPECT_FALSE(h.byKey(ui::Key("emoji-tab--1")).found());
  EXPECT_TRUE(h.byText("SMILEYS").found());
  h.tap(h.byKey(ui::Key("emoji-\U0001F436")));
  h.settle();
  h.tap(h.byKey(ui::Key("emoji-\U0001F600")));
  h.settle();
  EXPECT_EQ(picks, (std::vector<std::string>{"\U0001F436", "\U0001F600"}));
  EXPECT_TRUE(h.byText("RECENT").found());
  EXPECT_TRUE(h.byKey(ui::Key("emoji-tab--1")).found());
  EXPECT_EQ(EmojiChoices(choices).recent().front(), u"\U0001F600");
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/composer_emoji_sheet_light.png"));
}

TEST_F(EmojiSheetTest, ToneRowSetsTheToneEverywhere) {
  ui::Harness h({480, 640});
  h.pump(sheet(true));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("emoji-tone-3")).found());
  h.tap(h.byKey(ui::Key("emoji-tone")));
  h.settle();
  h.tap(h.byKey(ui::Key("emoji-tone-3")));
  h.settle();
  EXPECT_EQ(EmojiChoices(choices).tone(), 3);
  EXPECT_FALSE(h.byKey(ui::Key("emoji-tone-3")).found());
  EXPECT_TRUE(h.byKey(ui::Key("emoji-\U0001F44D\U0001F3FD")).found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/composer_emoji_sheet_dark.png"));
}

TEST_F(EmojiSheetTest, LoadingThenEscapeCloses) {
  ready = false;
  ui::Harness h({480, 640});
  h.pump(sheet(false));
  h.settle();
  EXPECT_FALSE(h.byText("SMILEYS").found());
  h.tap(h.byKey(ui::Key("emoji-tab-3")));  // nothing to jump to yet
  ready = true;
  whenLoaded();
  h.settle();
  EXPECT_TRUE(h.byText("SMILEYS").found());
  h.key(ui::keys::escape);
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace doviridaz
