#include "app/doviridaz/ui/rail/chat_rail.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

std::vector<RailMark> marksOf(int n) {
  std::vector<RailMark> marks;
  for (int i = 0; i < n; ++i) {
    const bool mine = i % 3 == 0;
    marks.push_back({1'000'000'000 - i * 90'000, mine ? "me" : (i % 2 ? "+15550001" : "+15550002"), mine,
                     "m" + std::to_string(i), i % 17 == 5});
  }
  return marks;
}

struct ChatRailTest : ::testing::Test {
  // The controller outlives the list and the rail that use it.
  ChatScrollController controller{[] { return std::string("rail-test"); }};
  ui::Harness h{{420, 600}};
  void TearDown() override {
    ScrollMemory::forgetAll("");
    RowHeights::forgetAll("");
  }
  ui::Child screen(int count, bool bevel = false) {
    auto list = std::make_shared<ChatListView>(
        controller, "rail-test", count,
        [](int i) -> ui::Child {
          return ui::keyed(ui::Key("row-" + std::to_string(i)),
                           std::make_shared<ui::SizedBox>(std::nullopt, 40.0));
        },
        [](int i) { return "m:" + std::to_string(i); });
    auto rail = std::make_shared<ChatRail>(controller, marksOf(count), "sms:7", list);
    if (!bevel) return settings::testing::themed(rail);
    // The retro chrome's bevel: the rail stands aside.
    return settings::testing::bevelled(rail);
  }
};

TEST_F(ChatRailTest, ALongChatShowsTheRailAndAShortOneDoesNot) {
  h.pump(screen(11));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("chat-rail")).found());
  h.pump(screen(300));
  h.settle();
  ASSERT_TRUE(h.byKey(ui::Key("chat-rail")).found());
  const auto rail = h.byKey(ui::Key("chat-rail")).rect();
  EXPECT_DOUBLE_EQ(rail.width, 38);
  EXPECT_DOUBLE_EQ(rail.height, 540);  // 90% of 600, a multiple of six
  EXPECT_DOUBLE_EQ(rail.right(), 420);
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_TRUE(h.root().semantics().findByLabel("Map of this chat"));
}

TEST_F(ChatRailTest, AMousePressOnTheRailTakesTheListToThatMessage) {
  h.pump(screen(300));
  h.settle();
  const auto rail = h.byKey(ui::Key("chat-rail")).rect();
  EXPECT_DOUBLE_EQ(controller.pixels(), 0);
  h.hover({rail.left + 19, rail.top + 100});
  h.advance(ui::ms(300));
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/rail_swell.png"));
  const int pressed = h.down({rail.left + 19, rail.top + 100}, ui::PointerKind::mouse);
  h.pump();
  h.up(pressed, ui::PointerKind::mouse);
  h.advance(ui::ms(600));
  EXPECT_GT(controller.pixels(), 1000) << "an older message, far up the list";
  ASSERT_TRUE(controller.rows()->span());
  const double middle = (controller.rows()->span()->lo + controller.rows()->span()->hi) / 2;
  // The tick at y from the top stands for mark (offset + H - y) / 6 - 0.5, with the swell's spread.
  EXPECT_GT(middle, 60);
  EXPECT_LT(middle, 120);
}

TEST_F(ChatRailTest, TheBevelledChromeHidesTheRail) {
  h.pump(screen(300, true));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("chat-rail")).found());
  h.pump(screen(300));
  h.settle();
  EXPECT_TRUE(h.byKey(ui::Key("chat-rail")).found());
  h.pump(screen(300, true));
  h.settle();
  EXPECT_FALSE(h.byKey(ui::Key("chat-rail")).found());
}

TEST_F(ChatRailTest, TheWheelOverTheRailScrollsTheList) {
  h.pump(screen(300));
  h.settle();
  const auto rail = h.byKey(ui::Key("chat-rail")).rect();
  h.scroll({rail.left + 19, rail.top + 200}, -120);
  h.settle();
  EXPECT_NEAR(controller.pixels(), 120, 1e-6);
}

}  // namespace
}  // namespace doviridaz
