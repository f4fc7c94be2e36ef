#include <gtest/gtest.h>

#include <map>

#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/doviridaz/ui/pickers/emoji_picker.h"
#include "app/doviridaz/ui/pickers/sticker_sheet.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::MapChoices;

StickerPack packOf(const std::string& id, const std::string& name, int count) {
  StickerPack pack{id, name, {}};
  for (int i = 1; i <= count; ++i)
    pack.stickers.push_back("assets/stickers/" + id + "/" + std::to_string(i) + ".png");
  return pack;
}

struct FakePacks : StickerPacks {
  std::vector<StickerPack> all;
  void packs(std::function<void(std::vector<StickerPack>)> done) override { done(all); }
};

std::vector<StickerPack> fivePacks() {
  return {packOf("zelko", "Zelko", 6), packOf("love", "Love", 3), packOf("party", "Party", 4),
          packOf("sweet", "Sweet", 2), packOf("mischief", "Mischief", 5)};
}

TEST(CurrentPack, ChosenThenRememberedThenFirst) {
  const auto packs = fivePacks();
  struct Case {
    std::optional<std::string> chosen;
    std::string remembered;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, "", "zelko"},
                                         {std::nullopt, "party", "party"},
                                         {"sweet", "party", "sweet"},
                                         {std::nullopt, "gone", "zelko"},
                                         {"gone", "party", "zelko"}}) {
    const auto* pack = currentPack(packs, c.chosen, c.remembered);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->id, c.expected) << c.remembered;
  }
  EXPECT_EQ(currentPack({}, std::nullopt, "party"), nullptr);
}

TEST(PickerHeights, FollowTheWindowWithinTheirBounds) {
  EXPECT_DOUBLE_EQ(stickerSheetHeight(400), 280);
  EXPECT_DOUBLE_EQ(stickerSheetHeight(700), 364);
  EXPECT_DOUBLE_EQ(stickerSheetHeight(1200), 460);
  EXPECT_DOUBLE_EQ(emojiSheetHeight(400), 300);
  EXPECT_DOUBLE_EQ(emojiSheetHeight(1200), 480);
}

// A composer-like host: one button that opens a picker.
class PickerTest : public ::testing::Test {
 protected:
  ui::Child host(std::function<void(ui::BuildContext&)> open, bool dark = false) {
    auto page = std::make_shared<vendrel::BuildHere>([open](ui::BuildContext& context) -> ui::Child {
      auto button = std::make_shared<vendrel::VendrelPressable>(
          [](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
            return std::make_shared<ui::SizedBox>(80.0, 40.0);
          });
      button->onTap = [open, &context] { open(context); };
      button->semanticLabel = "Open";
      return std::make_shared<ui::Align>(ui::Alignment{-1, -1}, ui::keyed(ui::Key("open"), button));
    });
    return settings::testing::themed(page, dark);
  }
  void openStickers(ui::Harness& h, StickerPacks& packs, bool encrypted) {
    h.pump(host([this, &packs, encrypted](ui::BuildContext& context) {
      pickSticker(context, choices, packs, encrypted, [this](std::optional<std::string> path) {
        ++answers;
        picked = path;
      });
    }));
    h.tap(h.byKey(ui::Key("open")));
    h.settle();
  }
  MapChoices choices;
  int answers = 0;
  std::optional<std::string> picked;
};

TEST_F(PickerTest, WithoutAStickerServiceTheSheetSaysSoAndClosesEmpty) {
  ui::Harness h({720, 700});
  openStickers(h, StickerPacks::absent(), false);
  ASSERT_TRUE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_TRUE(h.byText("No stickers in this copy of the app.").found());
  EXPECT_FALSE(h.byKey(ui::Key("sticker-plain-note")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/pickers_sticker_empty.png"));
  h.tap({20, 600});  // the scrim
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(picked);
}

TEST_F(PickerTest, AStickerTapClosesWithItsPathAndThePackIsRemembered) {
  ui::Harness h({720, 700});
  FakePacks packs;
  packs.all = fivePacks();
  openStickers(h, packs, true);
  EXPECT_TRUE(h.byKey(ui::Key("sticker-plain-note")).found());
  EXPECT_TRUE(h.byKey(ui::Key("sticker-tabs")).found()) << "five packs scroll";
  EXPECT_TRUE(h.byKey(ui::Key("sticker-assets/stickers/zelko/1.png")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/pickers_sticker_packs.png"));
  h.tap(h.byKey(ui::Key("sticker-tab-party")));
  h.settle();
  EXPECT_EQ(choices.values["sticker_pack"], "party");
  EXPECT_FALSE(h.byKey(ui::Key("sticker-assets/stickers/zelko/1.png")).found());
  // A screen reader finds the sticker by its pack and place, and can pick it.
  h.root().semantics().update(*h.root().rootElement());
  ASSERT_TRUE(h.root().semantics().findByLabel("Party stickers"));
  const auto* second = h.root().semantics().findByLabel("Party sticker 2");
  ASSERT_TRUE(second);
  EXPECT_TRUE(h.root().semantics().perform(second->id, ui::SemanticsAction::tap));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(picked, "assets/stickers/party/2.png");

  // The next opening starts on the remembered pack.
  h.tap(h.byKey(ui::Key("open")));
  h.settle();
  EXPECT_TRUE(h.byKey(ui::Key("sticker-assets/stickers/party/1.png")).found());
  h.key(ui::keys::escape);
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("sticker-sheet")).found());
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(picked);
}

TEST_F(PickerTest, FourPacksShareTheRowWithoutScrolling) {
  ui::Harness h({720, 700});
  FakePacks packs;
  packs.all = fivePacks();
  packs.all.pop_back();
  openStickers(h, packs, false);
  EXPECT_FALSE(h.byKey(ui::Key("sticker-tabs")).found());
  const auto zelko = h.byKey(ui::Key("sticker-tab-zelko")).rect();
  const auto sweet = h.byKey(ui::Key("sticker-tab-sweet")).rect();
  EXPECT_NEAR(zelko.width, sweet.width, 0.5);
  h.key(ui::keys::escape);
  h.settle();
}

TEST_F(PickerTest, TheEmojiPickerStaysForSeveralPicksAndTellsWhenItHasGone) {
  ui::Harness h({720, 700});
  auto table = std::make_shared<const EmojiData>(
      EmojiData::parse("\U0001F600\t0\t1\tgrinning face\tface happy\t\tgrinning\n"
                       "\U0001F436\t3\t1\tdog face\tdog pet\t\tdog\n"));
  std::vector<std::string> picks;
  int closed = 0;
  h.pump(host([&](ui::BuildContext& context) {
    showEmojiPicker(
        context, choices, EmojiTableSource{[table] { return table; }, nullptr},
        [&](const std::string& emoji) { picks.push_back(emoji); }, [&] { ++closed; });
  }));
  h.tap(h.byKey(ui::Key("open")));
  h.settle();
  ASSERT_TRUE(h.byKey(ui::Key("emoji-sheet")).found());
  h.tap(h.byKey(ui::Key("emoji-\U0001F436")));
  h.tap(h.byKey(ui::Key("emoji-\U0001F600")));
  h.settle();
  EXPECT_EQ(picks, (std::vector<std::string>{"\U0001F436", "\U0001F600"}));
  EXPECT_EQ(closed, 0);
  h.key(ui::keys::escape);
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("emoji-sheet")).found());
  EXPECT_EQ(closed, 1);

  h.tap(h.byKey(ui::Key("open")));
  h.settle();
  h.tap({700, 20});  // the scrim
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("emoji-sheet")).found());
  EXPECT_EQ(closed, 2);
}

TEST_F(PickerTest, TheBackActionClosesThePickerBeforeThePageBeneath) {
  ui::Harness h({720, 700});
  int closed = 0;
  auto opener = host([&](ui::BuildContext& context) {
    showEmojiPicker(
        context, choices, EmojiTableSource{}, [](const std::string&) {}, [&] { ++closed; });
  });
  auto home = std::make_shared<ui::PageRoute>([](ui::BuildContext&) -> ui::Child {
    return ui::keyed(ui::Key("home"), std::make_shared<ui::SizedBox>(10.0, 10.0));
  });
  h.pump(settings::testing::themed(std::make_shared<ui::Navigator>(home)));
  auto& nav = *ui::Navigator::maybeOf(h.byKey(ui::Key("home")).first());
  nav.push(std::make_shared<ui::PageRoute>([opener](ui::BuildContext&) { return opener; }));
  h.settle();

  h.tap(h.byKey(ui::Key("open")));
  h.settle();
  ASSERT_TRUE(h.byKey(ui::Key("emoji-sheet")).found());
  EXPECT_TRUE(h.root().backAction());
  h.pump();
  EXPECT_TRUE(h.root().backAction());  // a second back while it slides away does not reach the page
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("emoji-sheet")).found());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(h.byKey(ui::Key("open")).found());  // the page it was opened from stays
  EXPECT_EQ(nav.depth(), 2u);

  // Gone, the sheet no longer hears the back action: the page does.
  EXPECT_TRUE(h.root().backAction());
  h.settle();
  EXPECT_EQ(nav.depth(), 1u);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace doviridaz
