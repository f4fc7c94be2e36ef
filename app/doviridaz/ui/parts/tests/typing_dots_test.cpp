#include <gtest/gtest.h>

#include "app/doviridaz/ui/parts/typing_dots_view.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

struct DotsTest : ::testing::Test {
  ui::Harness h{{120, 40}};
  void show(bool reduce) {
    ui::MediaData media;
    media.size = {120, 40};
    media.reduceMotion = reduce;
    auto dots = std::make_shared<TypingDots>(ui::Color::rgb(0x333333));
    h.pump(std::make_shared<ui::MediaScope>(media,
                                            settings::testing::themed(std::make_shared<ui::Center>(dots))));
  }
  TypingDotsState& state() { return h.byType<TypingDots>().state<TypingDotsState>(); }
};

TEST_F(DotsTest, BeatGoesRoundAndRound) {
  show(false);
  EXPECT_TRUE(state().running());
  h.advance(ui::ms(400));
  const double early = state().beat();
  EXPECT_GT(early, 0.3);
  EXPECT_LT(early, 0.4);
  // Past one whole beat it starts again rather than stopping at the end.
  h.advance(ui::ms(1000));
  EXPECT_TRUE(state().running());
  EXPECT_LT(state().beat(), 0.4);
  h.writePng(ZELKO_BINARY_DIR "/typing_dots.png");
}

TEST_F(DotsTest, ReducedMotionLeavesTheDotsAtRest) {
  show(true);
  h.advance(ui::ms(500));
  EXPECT_FALSE(state().running());
  EXPECT_EQ(state().beat(), 0);
}

TEST_F(DotsTest, TurningMotionOffStopsARunningBeatAtRest) {
  show(false);
  h.advance(ui::ms(300));
  ASSERT_GT(state().beat(), 0);
  show(true);
  h.advance(ui::ms(300));
  EXPECT_FALSE(state().running());
  EXPECT_EQ(state().beat(), 0);
  show(false);
  EXPECT_TRUE(state().running());
}

}  // namespace
}  // namespace doviridaz
