#include <gtest/gtest.h>

#include "app/doviridaz/ui/parts/reaction_chips.h"
#include "app/doviridaz/ui/parts/reaction_pick_row.h"
#include "app/doviridaz/ui/parts/reaction_who_hover.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/events.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

const ui::SemanticsNode* spoken(ui::Harness& h, const std::string& label) {
  return h.root().semantics().findByLabel(label);
}

struct ChipsTest : ::testing::Test {
  ui::Harness h{{400, 200}};
  std::vector<std::string> tapped;
  int added = 0;

  void show(std::vector<ReactionChip> chips, bool tap = true, bool add = true,
            std::map<std::string, std::vector<std::string>> names = {}) {
    auto part = std::make_shared<ReactionChips>(std::move(chips));
    if (tap) part->onTap = [this](const std::string& e) { tapped.push_back(e); };
    if (add) part->onAdd = [this] { ++added; };
    part->names = std::move(names);
    auto box = std::make_shared<ui::Padding>(ui::EdgeInsets::all(60),
                                             std::make_shared<ui::Align>(ui::Alignment::topLeft(), part));
    h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(ui::Color::rgb(0xFFFFFF), box)));
  }
  bool shown(const std::string& key) { return h.byKey(ui::Key(key)).found(); }
};

TEST_F(ChipsTest, NoChipsTakeNoSpaceEvenWithAdd) {
  show({});
  EXPECT_FALSE(shown("reaction-chip-add"));
  EXPECT_EQ(h.byType<ReactionChips>().rect().width, 0);
  EXPECT_EQ(h.byType<ReactionChips>().rect().height, 0);
}

TEST_F(ChipsTest, ChipsSayTheirEmojiCountAndWhetherTheUserGaveIt) {
  show({{3, "👍", true}, {1, "🔥", false}});
  EXPECT_TRUE(spoken(h, "👍 3, yours"));
  EXPECT_TRUE(spoken(h, "🔥 1"));
  EXPECT_TRUE(spoken(h, "Add a reaction"));
  ASSERT_TRUE(shown("reaction-chip-add"));
  // The "+" chip comes last, after the emoji chips.
  EXPECT_GT(h.byKey(ui::Key("reaction-chip-add")).rect().left,
            h.byKey(ui::Key("reaction-chip-🔥")).rect().left);
  h.tap(h.byKey(ui::Key("reaction-chip-🔥")));
  h.tap(h.byKey(ui::Key("reaction-chip-add")));
  EXPECT_EQ(tapped, std::vector<std::string>{"🔥"});
  EXPECT_EQ(added, 1);
  h.hover(h.byKey(ui::Key("reaction-chip-🔥")).center());
  h.pump();
  h.writePng(ZELKO_BINARY_DIR "/reaction_chips.png");
}

TEST_F(ChipsTest, EnterAndSpaceToggleAChip) {
  show({{2, "❤️", false}}, true, false);
  h.key(ui::keys::tab);
  h.pump();
  h.key(ui::keys::enter);
  h.pump();
  h.key(ui::keys::space, 0, " ");
  h.pump();
  EXPECT_EQ(tapped, (std::vector<std::string>{"❤️", "❤️"}));
}

TEST_F(ChipsTest, WithoutOnTapChipsAreInertButAddStays) {
  show({{1, "😂", false}}, false, true);
  h.tap(h.byKey(ui::Key("reaction-chip-😂")));
  EXPECT_TRUE(tapped.empty());
  ASSERT_TRUE(shown("reaction-chip-add"));
  h.tap(h.byKey(ui::Key("reaction-chip-add")));
  EXPECT_EQ(added, 1);
}

TEST_F(ChipsTest, ManyChipsWrapIntoRows) {
  std::vector<ReactionChip> many;
  for (const auto& e : quickReactions())
    many.push_back({12, e, false});
  show(many);
  const double first = h.byKey(ui::Key("reaction-chip-❤️")).rect().top;
  const double last = h.byKey(ui::Key("reaction-chip-add")).rect().top;
  EXPECT_GT(last, first);
  EXPECT_LE(h.byType<ReactionChips>().rect().right(), 400 - 60 + 0.5);
}

TEST_F(ChipsTest, RightToLeftChipsStartAtTheRight) {
  auto part = std::make_shared<ReactionChips>(std::vector<ReactionChip>{{1, "👍", false}, {2, "🔥", true}});
  part->onAdd = [this] { ++added; };
  h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelDirectionality>(
      true, std::make_shared<ui::Align>(ui::Alignment{1, -1}, part))));
  const ui::Rect first = h.byKey(ui::Key("reaction-chip-👍")).rect();
  EXPECT_NEAR(first.right(), 400, 0.5);
  EXPECT_LT(h.byKey(ui::Key("reaction-chip-🔥")).rect().left, first.left);
  EXPECT_LT(h.byKey(ui::Key("reaction-chip-add")).rect().left,
            h.byKey(ui::Key("reaction-chip-🔥")).rect().left);
}

TEST(WhoReacted, TwelveNamesThenHowManyMore) {
  struct Case {
    int count;
    std::string expected;
  };
  std::vector<std::string> names;
  for (char c = 'a'; c < 'a' + 15; ++c)
    names.push_back(std::string(1, c));
  for (const Case& c :
       {Case{0, ""}, Case{1, "a"}, Case{2, "a, b"}, Case{12, "a, b, c, d, e, f, g, h, i, j, k, l"},
        Case{13, "a, b, c, d, e, f, g, h, i, j, k, l +1"},
        Case{15, "a, b, c, d, e, f, g, h, i, j, k, l +3"}}) {
    EXPECT_EQ(whoReacted({names.begin(), names.begin() + c.count}), c.expected) << c.count;
  }
}

TEST_F(ChipsTest, WhoCardAfterRestingHalfASecond) {
  std::vector<std::string> fifteen;
  for (int i = 1; i <= 15; ++i)
    fifteen.push_back("P" + std::to_string(i));
  show({{15, "👍", false}, {1, "🔥", false}}, true, false, {{"👍", fifteen}});
  const ui::Offset thumbs = h.byKey(ui::Key("reaction-chip-👍")).center();
  const ui::Offset fire = h.byKey(ui::Key("reaction-chip-🔥")).center();
  h.hover(thumbs);
  h.advance(ui::ms(400));
  EXPECT_FALSE(shown("reaction-who-card"));
  h.advance(ui::ms(150));
  ASSERT_TRUE(shown("reaction-who-card"));
  EXPECT_TRUE(h.byText("👍\u2002P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 +3").found());
  // Above the chip, centred on it, and no wider than the card may be.
  const ui::Rect card = h.byKey(ui::Key("reaction-who-card")).rect();
  EXPECT_LE(card.top + card.height, h.byKey(ui::Key("reaction-chip-👍")).rect().top);
  h.writePng(ZELKO_BINARY_DIR "/reaction_who_card.png");
  // Leaving hides it; a chip nobody is named for never shows one.
  h.hover(fire);
  h.advance(ui::ms(700));
  EXPECT_FALSE(shown("reaction-who-card"));
}

TEST_F(ChipsTest, LeavingWithinHalfASecondShowsNoCard) {
  show({{1, "👍", false}}, true, false, {{"👍", {"Ann"}}});
  h.hover(h.byKey(ui::Key("reaction-chip-👍")).center());
  h.advance(ui::ms(300));
  h.hover({5, 5});
  h.advance(ui::ms(600));
  EXPECT_FALSE(shown("reaction-who-card"));
}

struct PickTest : ::testing::Test {
  ui::Harness h{{600, 120}};
  std::vector<std::string> picked;
  void show(std::set<std::string> mine) {
    auto row = std::make_shared<ReactionPickRow>(std::move(mine),
                                                 [this](const std::string& e) { picked.push_back(e); });
    h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(
        ui::Color::rgb(0xFFFFFF),
        std::make_shared<ui::Padding>(ui::EdgeInsets::all(20),
                                      std::make_shared<ui::Align>(ui::Alignment::topLeft(), row)))));
  }
};

TEST_F(PickTest, GivenEmojiReadRemoveTheOthersReact) {
  show({"🔥"});
  ASSERT_TRUE(h.byKey(ui::Key("reaction-pick-row")).found());
  for (const auto& e : quickReactions()) {
    EXPECT_TRUE(h.byKey(ui::Key("react-" + e)).found()) << e;
    EXPECT_TRUE(spoken(h, (e == "🔥" ? "Remove " : "React ") + e)) << e;
  }
  EXPECT_EQ(quickReactions().size(), 11u);
  h.tap(h.byKey(ui::Key("react-👍")));
  EXPECT_EQ(picked, std::vector<std::string>{"👍"});
  h.writePng(ZELKO_BINARY_DIR "/reaction_pick_row.png");
}

TEST_F(PickTest, APressedButtonGrows) {
  show({});
  const ui::Rect rest = h.byKey(ui::Key("react-❤️")).rect();
  EXPECT_NEAR(rest.width, rest.height, 0.5);
  int pointer = h.down(rest.center(), ui::PointerKind::mouse);
  h.advance(ui::ms(200));
  int grown = 0;
  for (ui::Element* e : h.byType<vendrel::AnimatedScale>().elements)
    grown += static_cast<const vendrel::AnimatedScale&>(e->component()).scale == 1.25;
  EXPECT_EQ(grown, 1);
  h.writePng(ZELKO_BINARY_DIR "/reaction_pick_pressed.png");
  h.up(pointer, ui::PointerKind::mouse);
  h.advance(ui::ms(200));
  EXPECT_EQ(picked, std::vector<std::string>{"❤️"});
}

}  // namespace
}  // namespace doviridaz
