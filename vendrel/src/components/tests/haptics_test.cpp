#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/haptics/haptics.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Records what would reach the motor, with the harness time of each impulse.
class RecordingMotor : public HapticMotor {
 public:
  explicit RecordingMotor(ui::Harness* h) : h(h) {}
  void selectionClick() override { log("selection"); }
  void lightImpact() override { log("light"); }
  void mediumImpact() override { log("medium"); }
  void heavyImpact() override { log("heavy"); }
  void log(const std::string& what) { calls.push_back(what + "@" + std::to_string((h->clock().now() - start) / 1000)); }
  ui::Harness* h;
  ui::Micros start = 0;
  std::vector<std::string> calls;
};

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    motor = std::make_shared<RecordingMotor>(&h);
    setHapticMotor(motor);
  }
  void TearDown() override { setHapticMotor(nullptr); }

  std::shared_ptr<VendrelPressable> button(std::function<void()> onTap, ui::Child inner = nullptr) {
    auto p = std::make_shared<VendrelPressable>([inner](ui::BuildContext&, const PressState&) -> ui::Child {
      return std::make_shared<ui::SizedBox>(120.0, 80.0, inner ? std::make_shared<ui::Center>(inner) : nullptr);
    });
    p->onTap = std::move(onTap);
    p->haptic = HapticKind::medium;
    return p;
  }
  void pumpApp(ui::Child child) {
    h.pump(themed(make<HapticsProvider>(make<ui::Align>(ui::Alignment::topLeft(), child))));
    motor->start = h.clock().now();
  }

  ui::Harness h{{300, 200}};
  std::shared_ptr<RecordingMotor> motor;
};

TEST_F(HapticsTest, TouchTapsWithinTheLimitsFire) {
  pumpApp(button([] {}));
  struct Case {
    double dx, dy;
    ui::Micros held;
    bool fires;
  } cases[] = {{10, 0, ui::ms(100), true}, {0, 10, ui::ms(100), true}, {10.5, 0, ui::ms(100), false},
               {0, 0, ui::ms(700), true},  {0, 0, ui::ms(701), false}};
  for (const Case& c : cases) {
    motor->calls.clear();
    int id = h.down({40, 40});
    h.move(id, {40 + c.dx, 40 + c.dy});
    h.clock().advance(c.held);
    h.up(id);
    h.pump();
    EXPECT_EQ(motor->calls.size(), c.fires ? 1u : 0u) << c.dx << "," << c.dy << " " << c.held;
    if (c.fires && !motor->calls.empty()) {
      EXPECT_EQ(motor->calls[0].substr(0, 6), "medium");
    }
  }
}

TEST_F(HapticsTest, MouseClicksSecondFingersAndDisabledTargetsFireNothing) {
  pumpApp(button([] {}));
  h.tap({40, 40});  // mouse
  int first = h.down({40, 40});
  h.down({200, 150});  // a second finger anywhere replaces the tracking
  h.up(first);
  h.pump();
  EXPECT_TRUE(motor->calls.empty());

  // A disabled pressable inside an enabled one: the innermost mark decides.
  pumpApp(button([] {}, button(nullptr)));
  int id = h.down({60, 40});
  h.up(id);
  h.pump();
  EXPECT_TRUE(motor->calls.empty());
}

TEST_F(HapticsTest, PatternsSpreadTheirImpulsesOverTime) {
  pumpApp(make<ui::SizedBox>(10.0, 10.0));
  fireMotor(HapticKind::error);
  h.advance(ui::ms(200), ui::ms(1));
  EXPECT_EQ(motor->calls, (std::vector<std::string>{"heavy@0", "heavy@62", "heavy@124"}));
  motor->calls.clear();
  motor->start = h.clock().now();
  fireMotor(HapticKind::success);
  h.advance(ui::ms(100), ui::ms(1));
  EXPECT_EQ(motor->calls, (std::vector<std::string>{"light@0", "medium@52"}));
}

TEST_F(HapticsTest, WithoutProviderNothingPlaysButFeedbackIsStillRaised) {
  h.pump(themed(make<ui::SizedBox>(10.0, 10.0)));
  int events = 0;
  int id = addFeedbackListener([&](const FeedbackEvent&) { ++events; });
  fireMotor(HapticKind::heavy);
  haptic(HapticKind::heavy);
  HapticsProvider::of(h.byType<ui::SizedBox>().first())(HapticKind::light);
  removeFeedbackListener(id);
  EXPECT_TRUE(motor->calls.empty());
  EXPECT_EQ(events, 2);
  EXPECT_FALSE(hapticsOn());
}

}  // namespace
}  // namespace vendrel
