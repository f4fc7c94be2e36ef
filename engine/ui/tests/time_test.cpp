#include <gtest/gtest.h>

#include "engine/ui/animation.h"
#include "engine/ui/harness.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

// Fades its box in over 200 ms from its first frame.
class FadeIn : public StatefulComponent {
 public:
  std::unique_ptr<StateBase> createState() const override;
};

class FadeInState : public State<FadeIn> {
 public:
  std::unique_ptr<AnimationController> controller;
  std::vector<AnimationStatus> statuses;
  void initState() override {
    controller = std::make_unique<AnimationController>(root().scheduler(), ms(200));
    controller->addListener([this] { setState(); });
    controller->addStatusListener([this](AnimationStatus s) { statuses.push_back(s); });
    controller->forward();
  }
  void dispose() override { controller.reset(); }
  Child build(BuildContext&) override {
    return make<Opacity>(controller->value(), keyed(Key("box"), make<ColoredBox>(Color{1, 0, 0, 1})));
  }
};

std::unique_ptr<StateBase> FadeIn::createState() const { return std::make_unique<FadeInState>(); }

TEST(AnimationTest, ControllerFollowsTheTestClockFrameByFrame) {
  Harness h({10, 10});
  h.pump(make<FadeIn>());
  auto& s = h.byType<FadeIn>().state<FadeInState>();
  EXPECT_TRUE(h.host().framePending);
  h.pump();  // the first tick after the start is time zero
  EXPECT_DOUBLE_EQ(s.controller->value(), 0);
  h.advance(ms(100), ms(100));
  EXPECT_NEAR(s.controller->value(), 0.5, 1e-9);
  EXPECT_TRUE(h.host().framePending);
  h.advance(ms(150), ms(50));
  EXPECT_DOUBLE_EQ(s.controller->value(), 1);
  EXPECT_EQ(s.statuses, (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed}));
  h.pump();
  EXPECT_FALSE(h.host().framePending);  // nothing ticks any more, so no frames are asked for
  s.controller->reverse();
  h.advance(ms(300));
  EXPECT_DOUBLE_EQ(s.controller->value(), 0);
  EXPECT_EQ(s.statuses.back(), AnimationStatus::dismissed);
}

TEST(AnimationTest, CurvesAndSprings) {
  struct Case {
    Curve curve;
    double t, expected;
  };
  for (const Case& c : std::vector<Case>{{Curve::linear(), 0.3, 0.3},
                                         {Curve::easeInOut(), 0.5, 0.5},
                                         {Curve::easeIn(), 0.5, 0.3153},
                                         {Curve::easeOut(), 0.5, 0.6847},
                                         {Curve::ease(), 0.25, 0.4094}})
    EXPECT_NEAR(c.curve.transform(c.t), c.expected, 1e-3);

  // Critically damped: no overshoot; under-damped: overshoots and settles.
  SpringSimulation critical(SpringDescription::withDampingRatio(1, 400, 1), 0, 1, 0);
  SpringSimulation bouncy(SpringDescription::withDampingRatio(1, 400, 0.3), 0, 1, 0);
  double maxCritical = 0, maxBouncy = 0;
  for (double t = 0; t < 2; t += 0.001) {
    maxCritical = std::max(maxCritical, critical.x(t));
    maxBouncy = std::max(maxBouncy, bouncy.x(t));
  }
  EXPECT_LE(maxCritical, 1 + 1e-9);
  EXPECT_GT(maxBouncy, 1.2);
  EXPECT_TRUE(bouncy.isDone(3));
  EXPECT_FALSE(bouncy.isDone(0.05));
  // Starting velocity is honoured.
  SpringSimulation moving(SpringDescription{1, 100, 10}, 0, 0, 5);
  EXPECT_NEAR(moving.dx(0), 5, 1e-9);
  EXPECT_NEAR(moving.x(0), 0, 1e-9);
}

TEST(AnimationTest, SpringDrivenControllerSettlesAtItsTarget) {
  Harness h({10, 10});
  AnimationController c(h.root().scheduler(), 0);
  c.bounded = false;
  c.animateWith(std::make_unique<SpringSimulation>(SpringDescription::withDampingRatio(1, 300, 0.5), 0, 10, 0));
  h.advance(ms(3000));
  EXPECT_FALSE(c.isAnimating());
  EXPECT_NEAR(c.value(), 10, 1e-2);
}

TEST(SchedulerTest, TimersFireInOrderOnTheManualClockOnly) {
  Harness h({10, 10});
  std::vector<int> fired;
  Timer a, b;
  a.start(h.root().scheduler(), ms(50), [&] { fired.push_back(50); });
  b.start(h.root().scheduler(), ms(20), [&] { fired.push_back(20); });
  h.pump();
  EXPECT_TRUE(fired.empty());
  h.advance(ms(30));
  EXPECT_EQ(fired, std::vector<int>{20});
  a.cancel();
  h.advance(ms(100));
  EXPECT_EQ(fired, std::vector<int>{20});
}

}  // namespace
}  // namespace engine::ui
