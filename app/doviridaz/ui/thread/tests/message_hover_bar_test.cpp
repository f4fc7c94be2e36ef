#include "app/doviridaz/ui/thread/message_hover_bar.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/directionality.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(HoverPlace, OutwardsWhenItFitsElseOverTheBubble) {
  // An incoming bubble from 10 to 200 in a row 0..600: the bar starts gap inside its right edge.
  EXPECT_EQ(hoverPlace(true, 10, 200, 0, 600, 150, 150, 12, 8).left, 188);
  EXPECT_FALSE(hoverPlace(true, 10, 200, 0, 600, 150, 150, 12, 8).inwards);
  // A wide one whose right edge is near the row's: it ends gap inside that edge instead.
  auto wide = hoverPlace(true, 10, 560, 0, 600, 150, 150, 12, 8);
  EXPECT_TRUE(wide.inwards);
  EXPECT_EQ(wide.left, 560 - 12 - 150);
  // Own bubbles get it on the left.
  EXPECT_EQ(hoverPlace(false, 400, 590, 0, 600, 150, 150, 12, 8).left, 400 + 12 - 150);
  auto narrow = hoverPlace(false, 100, 590, 0, 600, 150, 150, 12, 8);
  EXPECT_TRUE(narrow.inwards);
  EXPECT_EQ(narrow.left, 112);
}

struct HoverTest : ::testing::Test {
  ui::Harness h{{600, 400}};
  int more = 0, replies = 0;
  std::vector<std::string> reacted;

  // `rtl`: the row reads right to left, so others' bubbles stand on the right and own ones on the left.
  void show(bool enabled = true, bool withReact = true, bool mine = false, bool rtl = false,
            bool anchored = true) {
    ui::Child face = std::make_shared<ui::SizedBox>(
        200.0, 60.0, std::make_shared<ui::ColoredBox>(ui::Color{0.8, 0.8, 0.9, 1}));
    ui::Child bubble = anchored ? std::make_shared<MessageHoverAnchor>(mine, face) : face;
    const bool onRight = mine != rtl;
    auto row = std::make_shared<ui::Padding>(
        ui::EdgeInsets{20, 100, 20, 100},
        std::make_shared<ui::Align>(onRight ? ui::Alignment{1, -1} : ui::Alignment::topLeft(), bubble));
    auto bar = std::make_shared<MessageHoverBar>(std::make_shared<ui::SizedBox>(600.0, 260.0, row),
                                                 [this] { ++more; });
    bar->reactions = {"👍", "❤️", "😂", "😮"};
    if (withReact) bar->onReact = [this](const std::string& e) { reacted.push_back(e); };
    bar->onReply = [this] { ++replies; };
    bar->enabled = enabled;
    ui::Child placed = std::make_shared<ui::Align>(ui::Alignment::topLeft(), bar);
    if (rtl) placed = std::make_shared<vendrel::VendrelDirectionality>(true, placed);
    h.pump(settings::testing::themed(placed));
  }
  bool shown() { return h.byKey(ui::Key("message-hover-bar")).found(); }
};

TEST_F(HoverTest, ComesUpAfterTheMouseRestsAndGoesAfterItLeaves) {
  show();
  h.hover({100, 130});
  h.advance(ui::ms(300));
  EXPECT_FALSE(shown());
  h.advance(ui::ms(250));
  ASSERT_TRUE(shown());
  // On the bubble's top edge, starting inside its right edge.
  ui::Rect bar = h.byKey(ui::Key("message-hover-bar")).rect();
  EXPECT_NEAR(bar.center().y, 100, 1);
  EXPECT_NEAR(bar.left, 220 - 12, 1);
  h.hover({590, 390});
  h.advance(ui::ms(100));
  EXPECT_TRUE(shown());
  h.advance(ui::ms(50));
  EXPECT_FALSE(shown());
}

TEST_F(HoverTest, LeavingBeforeHalfASecondShowsNothing) {
  show();
  h.hover({100, 130});
  h.advance(ui::ms(300));
  h.hover({590, 390});
  h.advance(ui::ms(600));
  EXPECT_FALSE(shown());
}

TEST_F(HoverTest, MovingOntoTheBarKeepsItAndAButtonClosesItFirst) {
  show();
  h.hover({100, 130});
  h.advance(ui::ms(550));
  ASSERT_TRUE(shown());
  auto reply = h.byKey(ui::Key("hover-reply"));
  ASSERT_TRUE(reply.found());
  h.hover(reply.center());
  h.advance(ui::ms(300));
  EXPECT_TRUE(shown());
  h.tap(reply);
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(shown());
  h.tap(h.byKey(ui::Key("message-hover-bar")).found() ? h.byKey(ui::Key("hover-more")).center()
                                                      : ui::Offset{1, 1});
  EXPECT_EQ(more, 0);
}

TEST_F(HoverTest, ReactionsOnlyWithAnAction) {
  show(true, false);
  h.hover({100, 130});
  h.advance(ui::ms(550));
  EXPECT_FALSE(h.byKey(ui::Key("hover-react-👍")).found());
  EXPECT_TRUE(h.byKey(ui::Key("hover-more")).found());
  show(true, true);
  h.hover({110, 130});
  h.advance(ui::ms(550));
  ASSERT_TRUE(h.byKey(ui::Key("hover-react-😂")).found());
  h.tap(h.byKey(ui::Key("hover-react-😂")));
  EXPECT_EQ(reacted, std::vector<std::string>{"😂"});
  EXPECT_FALSE(shown());
}

TEST_F(HoverTest, TouchAndDisabledRowsShowNoBar) {
  show();
  int p = h.down({100, 130}, ui::PointerKind::touch);
  h.advance(ui::ms(600));
  h.up(p);
  h.advance(ui::ms(600));
  EXPECT_FALSE(shown());
  show(false);
  h.hover({100, 130});
  h.advance(ui::ms(600));
  EXPECT_FALSE(shown());
}

TEST_F(HoverTest, OwnMessagesGetTheBarOnTheLeft) {
  show(true, true, true);
  h.hover({500, 130});
  h.advance(ui::ms(550));
  ASSERT_TRUE(shown());
  ui::Rect bar = h.byKey(ui::Key("message-hover-bar")).rect();
  EXPECT_NEAR(bar.right(), 380 + 12, 1);
}

// The bar stands on the side of the bubble that faces the open middle of the conversation, and without an
// anchor at the row's top corner on the trailing side of the text. The row spans 0..600 with its bubbles
// (200 wide, 100 down) inset 20 from either side, so at 20..220 or 380..580; the gap is 12.
TEST_F(HoverTest, PlacementFollowsTheTextDirection) {
  struct Case {
    const char* name;
    bool mine, rtl, anchored;
    bool leftEdge;  // which edge of the bar the expectation is about
    double at;
  };
  const Case cases[] = {
      {"theirs, left to right: outwards from the bubble's right edge", false, false, true, true, 220 - 12},
      {"mine, left to right: outwards from the bubble's left edge", true, false, true, false, 380 + 12},
      {"theirs, right to left: outwards from the bubble's left edge", false, true, true, false, 380 + 12},
      {"mine, right to left: outwards from the bubble's right edge", true, true, true, true, 220 - 12},
      {"no anchor, left to right: the row's top right corner", false, false, false, false, 600 - 12},
      {"no anchor, right to left: the row's top left corner", false, true, false, true, 0 + 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    show(true, true, k.mine, k.rtl, k.anchored);
    h.hover({k.mine != k.rtl ? 450.0 : 150.0, 130});
    h.advance(ui::ms(550));
    ASSERT_TRUE(shown());
    ui::Rect bar = h.byKey(ui::Key("message-hover-bar")).rect();
    EXPECT_NEAR(k.leftEdge ? bar.left : bar.right(), k.at, 1);
    EXPECT_NEAR(bar.center().y, k.anchored ? 100 : 0, 1) << "centred on the top edge";
    h.hover({599, 399});
    h.advance(ui::ms(200));
  }
}

// A wide bubble of someone else in right-to-left text (20..580), too near the row's left edge for the bar
// to go outwards, gets it over its own top edge, starting gap inside its left edge.
TEST_F(HoverTest, RightToLeftBarTurnsInwardsWithoutRoom) {
  auto bubble = std::make_shared<MessageHoverAnchor>(
      false, std::make_shared<ui::SizedBox>(560.0, 60.0,
                                            std::make_shared<ui::ColoredBox>(ui::Color{0.8, 0.8, 0.9, 1})));
  auto row = std::make_shared<ui::Padding>(ui::EdgeInsets{20, 100, 20, 100},
                                           std::make_shared<ui::Align>(ui::Alignment{1, -1}, bubble));
  auto bar = std::make_shared<MessageHoverBar>(std::make_shared<ui::SizedBox>(600.0, 260.0, row), [] {});
  bar->onReply = [] {};
  h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelDirectionality>(
      true, std::make_shared<ui::Align>(ui::Alignment::topLeft(), bar))));
  h.hover({300, 130});
  h.advance(ui::ms(550));
  ASSERT_TRUE(shown());
  EXPECT_NEAR(h.byKey(ui::Key("message-hover-bar")).rect().left, 20 + 12, 1);
}

TEST_F(HoverTest, Pictures) {
  for (bool dark : {false, true}) {
    for (double width : {600.0, 1000.0}) {
      h.resize({width, 400});
      auto bubble = std::make_shared<MessageHoverAnchor>(
          false, std::make_shared<ui::SizedBox>(
                     200.0, 60.0, std::make_shared<ui::ColoredBox>(ui::Color{0.8, 0.8, 0.9, 1})));
      auto row = std::make_shared<ui::Padding>(ui::EdgeInsets{20, 100, 20, 100},
                                               std::make_shared<ui::Align>(ui::Alignment{1, -1}, bubble));
      auto bar = std::make_shared<MessageHoverBar>(std::make_shared<ui::SizedBox>(width, 260.0, row), [] {});
      bar->reactions = {"👍", "❤️", "😂"};
      bar->onReact = [](const std::string&) {};
      bar->onReply = [] {};
      bar->onEdit = [] {};
      h.pump(settings::testing::themed(
          std::make_shared<vendrel::VendrelDirectionality>(
              true,
              std::make_shared<ui::ColoredBox>(dark ? ui::Color{0.1, 0.1, 0.1, 1} : ui::Color{1, 1, 1, 1},
                                               std::make_shared<ui::Align>(ui::Alignment::topLeft(), bar))),
          dark));
      h.hover({width - 150, 130});
      h.advance(ui::ms(550));
      ASSERT_TRUE(shown());
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/hover_bar_rtl_" + (dark ? "dark_" : "light_") +
                             (width > 800 ? "wide" : "narrow") + ".png"));
      h.hover({1, 399});
      h.advance(ui::ms(200));
    }
  }
}

}  // namespace
}  // namespace doviridaz
