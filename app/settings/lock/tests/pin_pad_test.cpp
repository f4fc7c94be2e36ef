#include "app/settings/lock/pin_pad.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::themed;
using vendrel::make;

class PinPadTest : public ::testing::Test {
 protected:
  void show(bool enabled = true) {
    h.pump(themed(make<ui::Center>(
        make<PinPad>([this](std::string pin) { handed.push_back(pin); }, enabled, "Unlock", "lock"))));
    h.settle();
  }
  void press(const std::string& keys) {
    for (char c : keys) {
      h.tap(h.byKey(std::string("pin-key-") + c));
      h.settle();
    }
  }
  int filledDots() {
    int filled = 0;
    for (auto* e : h.byType<ui::DecoratedBox>().elements) {
      auto& box = static_cast<const ui::DecoratedBox&>(e->component());
      if (e->size().width < 14 && box.decoration.fill) ++filled;
    }
    return filled;
  }
  int dots() {
    int all = 0;
    for (auto* e : h.byType<ui::DecoratedBox>().elements)
      if (e->size().width < 14) ++all;
    return all;
  }
  std::string dotsLabel() {
    return static_cast<const ui::Semantics&>(h.byKey("pin-dots").first().component()).properties.label;
  }

  ui::Harness h{{480, 640}};
  std::vector<std::string> handed;
};

TEST_F(PinPadTest, DotsFollowTheDigitsAndANinthIsIgnored) {
  show();
  EXPECT_EQ(dotsLabel(), "0 digits typed");
  press("123");
  EXPECT_EQ(dots(), 4);
  EXPECT_EQ(filledDots(), 3);
  // Three digits: the button and Enter do nothing.
  h.tap(h.byKey("pin-submit"));
  h.key(ui::keys::enter);
  h.settle();
  EXPECT_TRUE(handed.empty());
  press("45");
  EXPECT_EQ(dots(), 5);
  press("678");
  EXPECT_EQ(dots(), 8);
  press("9");
  EXPECT_EQ(filledDots(), 8);
  h.writePng(ZELKO_BINARY_DIR "/pin_pad_eight.png");
  h.tap(h.byKey("pin-submit"));
  h.settle();
  ASSERT_EQ(handed, std::vector<std::string>{"12345678"});
  EXPECT_EQ(filledDots(), 0);
}

TEST_F(PinPadTest, KeyboardTypesDeletesAndHandsOver) {
  show();
  h.key(ui::keys::backspace);  // nothing to delete
  for (char c : std::string("2468"))
    h.key(static_cast<std::uint32_t>(c), 0, std::string(1, c));
  h.settle();
  EXPECT_EQ(dotsLabel(), "4 digits typed");
  h.key(ui::keys::backspace);
  h.settle();
  EXPECT_EQ(dotsLabel(), "3 digits typed");
  h.key('1', 0, "1");
  h.key(ui::keys::kpEnter);
  h.settle();
  EXPECT_EQ(handed, std::vector<std::string>{"2461"});
  EXPECT_EQ(dotsLabel(), "0 digits typed");
  // A letter is not the pad's: it goes on unhandled.
  EXPECT_FALSE(h.root().focus().handleKey({ui::KeyType::down, 'a', 0, "a"}));
  EXPECT_EQ(pinDotsLabel(1), "1 digit typed");
}

TEST_F(PinPadTest, ADisabledPadChangesNothingAndIsFaded) {
  show(false);
  press("1234");
  h.key('5', 0, "5");
  h.key(ui::keys::enter);
  h.settle();
  EXPECT_EQ(filledDots(), 0);
  EXPECT_TRUE(handed.empty());
  bool faded = false;
  for (auto* e : h.byType<ui::Opacity>().elements)
    if (static_cast<const ui::Opacity&>(e->component()).opacity == 0.45) faded = true;
  EXPECT_TRUE(faded);
}

}  // namespace
}  // namespace settings
