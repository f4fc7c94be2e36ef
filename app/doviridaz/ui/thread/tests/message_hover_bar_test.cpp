#include "app/doviridaz/ui/thread/message_hover_bar.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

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

  void show(bool enabled = true, bool withReact = true, bool mine = false) {
    auto bubble = std::make_shared<MessageHoverAnchor>(
        mine, std::make_shared<ui::SizedBox>(200.0, 60.0,
                                             std::make_shared<ui::ColoredBox>(ui::Color{0.8, 0.8, 0.9, 1})));
    auto row = std::make_shared<ui::Padding>(
        ui::EdgeInsets{20, 100, 20, 100},
        std::make_shared<ui::Align>(mine ? ui::Alignment{1, -1} : ui::Alignment::topLeft(), bubble));
    auto bar = std::make_shared<MessageHoverBar>(std::make_shared<ui::SizedBox>(600.0, 260.0, row),
                                                 [this] { ++more; });
    bar->reactions = {"👍", "❤️", "😂", "😮"};
    if (withReact) bar->onReact = [this](const std::string& e) { reacted.push_back(e); };
    bar->onReply = [this] { ++replies; };
    bar->enabled = enabled;
    h.pump(settings::testing::themed(std::make_shared<ui::Align>(ui::Alignment::topLeft(), bar)));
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

}  // namespace
}  // namespace doviridaz
