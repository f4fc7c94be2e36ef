#include "engine/ui/navigator.h"

#include <gtest/gtest.h>

#include "engine/ui/harness.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

// Counts the taps that reach a whole page.
Child tappable(const std::string& label, int& taps) {
  GestureCallbacks on;
  on.onTap = [&taps] { ++taps; };
  return make<GestureDetector>(on, make<SizedBox>(200.0, 200.0, make<Counter>(label)), HitBehavior::opaque);
}

class NavigatorCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disposedBefore = CounterState::disposed;
    home = std::make_shared<PageRoute>([this](BuildContext&) -> Child { return tappable("home", homeTaps); });
  }
  void start(bool still = false) {
    MediaData media;
    media.size = {200, 200};
    media.reduceMotion = still;
    h.root().setMedia(media);
    h.pump(make<Navigator>(home));
    nav = Navigator::maybeOf(h.byText("home:0").first());
  }
  std::shared_ptr<PageRoute> page(const std::string& label, Micros opening = ms(260),
                                  Micros closing = ms(220)) {
    auto route = std::make_shared<PageRoute>(
        [this, label](BuildContext&) -> Child { return tappable(label, pageTaps); });
    route->opening = opening;
    route->closing = closing;
    return route;
  }
  double value(const std::shared_ptr<PageRoute>& route) const { return route->animation()->value(); }
  int disposed() const { return CounterState::disposed - disposedBefore; }

  Harness h{{200, 200}};
  std::shared_ptr<PageRoute> home;
  NavigatorState* nav = nullptr;
  int homeTaps = 0, pageTaps = 0, disposedBefore = 0;
};

TEST_F(NavigatorCloseTest, APoppedPageLeavesAlongItsClosingThenGoesWithItsState) {
  start();
  auto details = page("details");
  nav->push(details);
  h.advance(ms(400));
  EXPECT_EQ(value(details), 1);
  EXPECT_FALSE(h.byText("home:0").found());  // hidden once the page stands fully on stage

  int popped = 0;
  details->onPopped = [&] { ++popped; };
  ASSERT_TRUE(nav->pop());
  EXPECT_EQ(popped, 1);  // heard at once, not when the closing ends
  EXPECT_EQ(nav->depth(), 1u);
  EXPECT_FALSE(nav->canPop());
  EXPECT_TRUE(home->isCurrent());
  EXPECT_TRUE(details->isLeaving());
  h.advance(ms(112));
  // Half way through the 220 ms: still on stage, above the page that comes back, and deaf to pointers.
  EXPECT_GT(value(details), 0.3);
  EXPECT_LT(value(details), 0.7);
  EXPECT_TRUE(h.byText("details:0").found());
  EXPECT_TRUE(h.byText("home:0").found());
  EXPECT_EQ(nav->onStage(), 2u);
  h.tap(Offset{100, 100});
  EXPECT_EQ(pageTaps, 0);
  EXPECT_EQ(homeTaps, 1);
  EXPECT_EQ(disposed(), 0);

  h.advance(ms(128));
  EXPECT_FALSE(h.byText("details:0").found());
  EXPECT_EQ(nav->onStage(), 1u);
  EXPECT_EQ(disposed(), 1);
  EXPECT_FALSE(details->isLeaving());
  EXPECT_EQ(details->animation(), nullptr);
}

TEST_F(NavigatorCloseTest, APagePoppedWhileOpeningTurnsBackFromWhereItIs) {
  start();
  auto details = page("details");
  nav->push(details);
  h.advance(ms(96));
  const double reached = value(details);
  ASSERT_GT(reached, 0.2);
  ASSERT_LT(reached, 0.8);
  nav->pop();
  h.advance(ms(32));  // the first frame after the turn starts its clock
  EXPECT_LT(value(details), reached);
  EXPECT_GT(value(details), 0);
  // It goes back over its share of the closing (reached × 220 ms), sooner than a whole closing.
  h.advance(static_cast<Micros>(reached * ms(220)) + ms(32));
  EXPECT_FALSE(h.byText("details:0").found());
  EXPECT_EQ(disposed(), 1);
}

TEST_F(NavigatorCloseTest, ASecondPopDuringAClosingTakesTheNextPageToo) {
  start();
  auto first = page("first");
  auto second = page("second");
  nav->push(first);
  nav->push(second);
  h.advance(ms(400));
  // Only a page with another beneath it has somewhere to go back to, whatever the stack's depth.
  EXPECT_FALSE(nav->hasBelow(*home));
  EXPECT_TRUE(nav->hasBelow(*first));
  EXPECT_TRUE(nav->hasBelow(*second));
  nav->pop();
  EXPECT_FALSE(nav->hasBelow(*second));  // leaving
  h.advance(ms(64));
  EXPECT_TRUE(first->isCurrent());
  ASSERT_TRUE(nav->pop());
  EXPECT_TRUE(home->isCurrent());
  EXPECT_FALSE(nav->pop());  // the home page stays
  h.advance(ms(64));
  EXPECT_TRUE(h.byText("first:0").found());
  EXPECT_TRUE(h.byText("second:0").found());
  EXPECT_TRUE(h.byText("home:0").found());
  h.advance(ms(240));
  EXPECT_FALSE(h.byText("first:0").found());
  EXPECT_FALSE(h.byText("second:0").found());
  EXPECT_EQ(nav->onStage(), 1u);
  EXPECT_EQ(disposed(), 2);
}

TEST_F(NavigatorCloseTest, LessMotionOrNoClosingTimePopsAtOnce) {
  struct Case {
    bool still;
    Micros closing;
  };
  for (Case c : {Case{true, ms(220)}, Case{false, 0}}) {
    SCOPED_TRACE(c.still);
    disposedBefore = CounterState::disposed;
    start(c.still);
    auto details = page("details", ms(260), c.closing);
    nav->push(details);
    h.advance(ms(400));
    nav->pop();
    h.pump();
    EXPECT_FALSE(h.byText("details:0").found());
    EXPECT_EQ(nav->onStage(), 1u);
    EXPECT_EQ(disposed(), 1);
  }
}

TEST_F(NavigatorCloseTest, AReplacingPushKeepsTheOldPageBeneathUntilTheNewOneHasArrived) {
  start();
  auto first = page("first");
  nav->push(first);
  h.advance(ms(400));
  bool firstPopped = false;
  first->onPopped = [&] { firstPopped = true; };
  auto second = page("second");
  nav->pushReplacing(second, 1);
  EXPECT_TRUE(firstPopped);
  EXPECT_EQ(nav->depth(), 2u);
  h.advance(ms(128));
  EXPECT_TRUE(h.byText("first:0").found());  // unmoved beneath the arriving page
  EXPECT_EQ(value(first), 1);
  h.advance(ms(200));
  EXPECT_FALSE(h.byText("first:0").found());
  EXPECT_EQ(disposed(), 1);
  nav->pop();
  h.advance(ms(300));
  EXPECT_FALSE(h.byText("first:0").found());  // what it replaced does not come back
  EXPECT_TRUE(h.byText("home:0").found());
}

}  // namespace
}  // namespace engine::ui
