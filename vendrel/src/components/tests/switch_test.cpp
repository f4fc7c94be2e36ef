#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// An owner that keeps the value when `follow` is set and ignores the switch otherwise.
class SwitchTest : public ::testing::Test {
 protected:
  void show() {
    auto s = make<VendrelSwitch>(value);
    s->onChanged = [this](bool v) {
      asked.push_back(v);
      if (follow) {
        value = v;
        show();
      }
    };
    s->disabled = disabled;
    s->semanticLabel = "Sounds";
    ui::Child tree =
        themed(make<ui::Align>(ui::Alignment::topLeft(), make<ui::Padding>(ui::EdgeInsets::all(20), s)));
    if (rtl) tree = make<VendrelDirectionality>(true, tree);
    h.pump(tree);
  }
  double thumbShift() {
    auto& t = static_cast<const ui::Transform&>(h.byType<ui::Transform>().first().component());
    return t.matrix.m.x0;
  }
  ui::Rect thumbRect() { return h.byType<ui::Transform>().rect(); }
  ui::Rect trackRect() { return h.byType<VendrelSwitch>().rect(); }

  bool value = false, follow = true, disabled = false, rtl = false;
  std::vector<bool> asked;
  ui::Harness h{{300, 120}};
};

TEST_F(SwitchTest, AnOwnerThatIgnoresThePressKeepsTheThumbStill) {
  follow = false;
  show();
  h.tap(h.byType<VendrelSwitch>());
  h.advance(ui::ms(400));
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_EQ(thumbShift(), 0);
}

TEST_F(SwitchTest, TheThumbSpringsOverAndSettlesOnTheNewValue) {
  show();
  h.tap(h.byType<VendrelSwitch>());
  double most = 0;
  for (int i = 0; i < 40; ++i) {
    h.advance(ui::ms(16));
    most = std::max(most, thumbShift());
  }
  EXPECT_GT(most, 18);  // a little past the end before it settles
  EXPECT_DOUBLE_EQ(thumbShift(), 18);
  // Flipping back while moving starts from where the thumb is.
  h.tap(h.byType<VendrelSwitch>());
  h.advance(ui::ms(48));
  h.tap(h.byType<VendrelSwitch>());
  double mid = thumbShift();
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 18);
  h.advance(ui::ms(800));
  EXPECT_DOUBLE_EQ(thumbShift(), 18);
}

TEST_F(SwitchTest, ReducedMotionJumps) {
  ui::MediaData media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  show();
  h.tap(h.byType<VendrelSwitch>());
  EXPECT_DOUBLE_EQ(thumbShift(), 18);
}

TEST_F(SwitchTest, RightToLeftStartsAtTheRightAndMovesLeft) {
  rtl = true;
  show();
  double offRight = thumbRect().right();
  h.tap(h.byType<VendrelSwitch>());
  h.advance(ui::ms(800));
  EXPECT_DOUBLE_EQ(thumbShift(), -18);
  EXPECT_GT(offRight, thumbRect().left + 20);
}

TEST_F(SwitchTest, DisabledSwitchShowsItsValueDimmedAndDoesNothing) {
  value = true;
  disabled = true;
  show();
  h.tap(h.byType<VendrelSwitch>());
  h.key(ui::keys::space);
  EXPECT_TRUE(asked.empty());
  auto opacities = h.byType<ui::Opacity>().elements;
  EXPECT_TRUE(std::any_of(opacities.begin(), opacities.end(), [](ui::Element* e) {
    return static_cast<const ui::Opacity&>(e->component()).opacity == 0.5;
  }));
  EXPECT_DOUBLE_EQ(thumbShift(), 18);
}

TEST_F(SwitchTest, ScreenReadersSeeAToggleWithItsStateAndCanFlipIt) {
  show();
  h.root().semantics().update(*h.root().rootElement());
  const ui::SemanticsNode* node = h.root().semantics().findByLabel("Sounds");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.role, ui::SemanticsRole::toggle);
  EXPECT_EQ(node->properties.toggled, false);
  ASSERT_TRUE(node->properties.onTap);
  node->properties.onTap();
  h.settle();
  EXPECT_EQ(asked, std::vector<bool>{true});
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_EQ(h.root().semantics().findByLabel("Sounds")->properties.toggled, true);
}

TEST_F(SwitchTest, KeyboardFocusRingsThePillTwoPixelsOut) {
  show();
  h.key(ui::keys::tab);
  EXPECT_TRUE(h.byType<VendrelFocusRing>().found());
  auto& ring = static_cast<const VendrelFocusRing&>(h.byType<VendrelFocusRing>().first().component());
  EXPECT_TRUE(ring.shown);
  EXPECT_FALSE(ring.radius.has_value());
  EXPECT_EQ(ring.gap, 2);
  h.key(ui::keys::space);
  EXPECT_EQ(asked, std::vector<bool>{true});
}

}  // namespace
}  // namespace vendrel
