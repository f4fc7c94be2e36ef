#include "app/doviridaz/ui/conversations/swipe_actions.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

TEST(SwipeReach, FurtherSwipesReachLaterActions) {
  struct Case {
    double distance;
    std::optional<int> reach;
  };
  for (const auto& c : std::vector<Case>{
           {0, std::nullopt}, {70, std::nullopt}, {72, 0}, {151, 0}, {152, 1}, {231, 1}, {232, 2}, {400, 2}})
    EXPECT_EQ(swipeReach(c.distance, 400), c.reach) << c.distance;
  EXPECT_EQ(swipeReach(100, 0), std::nullopt);
}

class SwipeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    for (std::int64_t id : {1, 2}) {
      calls->threads()[id] =
          Json{{"id", id},
               {"date", 1'765'000'000'000 - id * 60000},
               {"snippet", "hello"},
               {"people", Json::array({{{"name", id == 1 ? "Ann" : "Bo"}, {"address", "+1"}}})}};
    }
  }
  ui::Child screen() {
    auto s = std::make_shared<ConversationsScreen>(sms, neighbours);
    s->state = &state;
    return settings::testing::themed(s);
  }
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  // Swipes row `id` to the left by a share of its width, with the mouse.
  void swipe(ui::Harness& h, std::int64_t id, double share) {
    const auto row = h.byKey(ui::Key("t:" + std::to_string(id))).rect();
    h.drag({row.right() - 20, row.center().y}, {-row.width * share, 0});
    settle(h);
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"deleteThreads"});
  ListNeighbours neighbours;
  core::AppState state;
};

TEST_F(SwipeScreenTest, ASwipeRunsTheActionItReaches) {
  ui::Harness h({420, 600});
  h.pump(screen());
  settle(h);
  swipe(h, 1, 0.1);
  EXPECT_FALSE(calls->threads()[1]["archived"].is_boolean() && calls->threads()[1]["archived"].get<bool>());
  swipe(h, 1, 0.3);
  EXPECT_TRUE(calls->threads()[1]["pinned"].is_null() || !calls->threads()[1]["pinned"].get<bool>());
  EXPECT_TRUE(calls->threads()[1]["archived"].get<bool>()) << "the first action archives";
  swipe(h, 2, 0.45);
  EXPECT_TRUE(calls->threads()[2]["pinned"].get<bool>()) << "the second pins";
}

TEST_F(SwipeScreenTest, SwipingToDeleteAsksUnlessAskingIsOff) {
  ui::Harness h({420, 600});
  h.pump(screen());
  settle(h);
  swipe(h, 2, 0.7);
  EXPECT_TRUE(h.byText("Delete every message with Bo? This can't be undone.").found());
  ASSERT_TRUE(h.byKey(ui::Key("choice-Delete, and don't ask again")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_swipe_delete.png"));
  h.tap(h.byKey(ui::Key("choice-Delete, and don't ask again")));
  settle(h);
  EXPECT_EQ(state.choice("delete_ask", ""), "off");
  EXPECT_EQ(calls->threads().count(2), 0u);
  swipe(h, 1, 0.7);
  EXPECT_EQ(calls->threads().count(1), 0u) << "no question once asking is off";
}

TEST_F(SwipeScreenTest, ASwipeHalfwayShowsWhatItWouldDo) {
  ui::Harness h({420, 600});
  h.pump(screen());
  settle(h);
  const auto row = h.byKey(ui::Key("t:1")).rect();
  const int finger = h.down({row.right() - 20, row.center().y}, ui::PointerKind::mouse);
  for (int i = 1; i <= 8; ++i)
    h.move(finger, {row.right() - 20 - i * 12.0, row.center().y}, ui::PointerKind::mouse);
  h.pump();
  EXPECT_TRUE(h.byText("Archive").found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_swipe.png"));
  h.up(finger, ui::PointerKind::mouse);
  settle(h);
}

}  // namespace
}  // namespace doviridaz
