#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_segmented_control.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// The owner: keeps the picked value when `follow` is set.
class SegmentedTest : public ::testing::Test {
 protected:
  void show() {
    std::vector<VendrelSegmentedOption> options;
    for (const std::string& o : names)
      options.push_back({o, make<ui::Text>(o)});
    auto control = make<VendrelSegmentedControl>(options, value, [this](const std::string& v) {
      picks.push_back(v);
      if (follow) {
        value = v;
        show();
      }
    });
    control->label = "Theme";
    ui::Child tree =
        make<ui::Align>(ui::Alignment::topLeft(), make<ui::Padding>(ui::EdgeInsets::all(20), control));
    if (rtl) tree = make<VendrelDirectionality>(true, tree);
    h.pump(sheet ? make<VendrelTheme>(std::nullopt, sheet, Attrs{}, plainTypography(), tree) : themed(tree));
  }
  // The thumb is the one box under the track's hidden layer.
  std::optional<double> thumbLeft() {
    for (ui::Element* e : h.byType<ui::ExcludeSemantics>().elements) {
      ui::Element* child = nullptr;
      e->visitChildren([&](ui::Element& c) { child = &c; });
      if (!child) continue;
      ui::Element* box = nullptr;
      child->visitChildren([&](ui::Element& c) { box = &c; });
      if (box) return box->globalRect().left;
    }
    return std::nullopt;
  }
  double segmentLeft(const std::string& name) {
    ui::Element* e = &h.byText(name).first();
    while (e && !dynamic_cast<const ui::Semantics*>(&e->component()))
      e = e->parent();
    return e->globalRect().left;
  }
  std::string focused() {
    ui::FocusNode* f = h.root().focus().primaryFocus();
    if (!f) return "none";
    for (const std::string& n : names) {
      for (ui::Element* e = &h.byText(n).first(); e; e = e->parent())
        if (e == f->context()) return n;
    }
    return f->debugLabel;
  }

  std::vector<std::string> names{"Light", "Dark", "Auto"};
  std::optional<std::string> value = "Light";
  bool follow = true, rtl = false;
  std::shared_ptr<const TokenSheet> sheet;
  std::vector<std::string> picks;
  ui::Harness h{{500, 150}};
};

TEST_F(SegmentedTest, APickIsReportedOnceAndTheThumbWaitsForTheOwner) {
  follow = false;
  show();
  ASSERT_TRUE(thumbLeft());
  double before = *thumbLeft();
  h.tap(h.byText("Auto"));
  h.advance(ui::ms(500));
  EXPECT_EQ(picks, std::vector<std::string>{"Auto"});
  EXPECT_DOUBLE_EQ(*thumbLeft(), before);
  // Picking the one already picked reports nothing.
  h.tap(h.byText("Light"));
  EXPECT_EQ(picks.size(), 1u);
}

TEST_F(SegmentedTest, TheThumbSlidesToTheOwnersNewValue) {
  show();
  h.tap(h.byText("Auto"));
  h.advance(ui::ms(32));
  double mid = *thumbLeft();
  EXPECT_GT(mid, segmentLeft("Light"));
  EXPECT_LT(mid, segmentLeft("Auto"));
  h.advance(ui::ms(800));
  EXPECT_NEAR(*thumbLeft(), segmentLeft("Auto"), 0.5);
}

TEST_F(SegmentedTest, AnUnknownValueShowsNoThumbAndKeepsTheFirstAsTheTabStop) {
  value = "Sepia";
  show();
  EXPECT_FALSE(thumbLeft());
  EXPECT_EQ(h.root().focus().traversalOrder(h.root().focus().rootScope()).size(), 1u);
  h.key(ui::keys::tab);
  EXPECT_EQ(focused(), "Light");
  value = "Dark";
  show();
  ASSERT_TRUE(thumbLeft());
  EXPECT_NEAR(*thumbLeft(), segmentLeft("Dark"), 0.5);  // at once, without sliding
}

TEST_F(SegmentedTest, ArrowKeysWrapAndFollowTheReadingDirection) {
  struct Case {
    bool rtl;
    std::uint32_t key;
    std::string from, picked;
  } cases[] = {
      {false, ui::keys::right, "Auto", "Light"}, {false, ui::keys::left, "Light", "Auto"},
      {false, ui::keys::down, "Light", "Dark"},  {true, ui::keys::left, "Light", "Dark"},
      {true, ui::keys::right, "Light", "Auto"},
  };
  for (const Case& c : cases) {
    rtl = c.rtl;
    value = c.from;
    picks.clear();
    show();
    h.root().focus().focus(nullptr);
    h.key(ui::keys::tab);
    ASSERT_EQ(focused(), c.from);
    h.key(c.key);
    EXPECT_EQ(picks, std::vector<std::string>{c.picked}) << c.from << " rtl " << c.rtl;
    EXPECT_EQ(focused(), c.picked);
  }
}

TEST_F(SegmentedTest, OneOptionTakesArrowsAndChangesNothing) {
  names = {"Only"};
  value = "Only";
  show();
  h.key(ui::keys::tab);
  h.key(ui::keys::right);
  EXPECT_TRUE(picks.empty());
  EXPECT_EQ(focused(), "Only");
}

TEST_F(SegmentedTest, OptionsComingAndGoingKeepOneTabStop) {
  show();
  names = {"Light", "Dark", "Auto", "Dim", "Sepia"};
  show();
  EXPECT_EQ(h.root().focus().traversalOrder(h.root().focus().rootScope()).size(), 1u);
  names = {"Light"};
  show();
  EXPECT_EQ(h.root().focus().traversalOrder(h.root().focus().rootScope()).size(), 1u);
}

TEST_F(SegmentedTest, ReducedMotionJumps) {
  ui::MediaData media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  show();
  h.tap(h.byText("Auto"));
  EXPECT_NEAR(*thumbLeft(), segmentLeft("Auto"), 0.5);
}

TEST_F(SegmentedTest, AnOpaqueTrackTurnsTheGlassOff) {
  show();
  EXPECT_TRUE(static_cast<const VendrelBackdrop&>(h.byType<VendrelBackdrop>().first().component()).enabled);
  sheet = std::make_shared<const TokenSheet>(
      TokenSheet::parse(std::string(appTokenSheetText()) + ":root { --vendrel-segment-track: #eeeeee; }"));
  show();
  EXPECT_FALSE(static_cast<const VendrelBackdrop&>(h.byType<VendrelBackdrop>().first().component()).enabled);
}

TEST_F(SegmentedTest, ScreenReadersSeeARadioGroup) {
  show();
  h.root().semantics().update(*h.root().rootElement());
  const ui::SemanticsNode* group = h.root().semantics().findByLabel("Theme");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->properties.role, ui::SemanticsRole::radioGroup);
  const ui::SemanticsNode* dark = h.root().semantics().findByLabel("Dark");
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(dark->properties.checked, false);
  EXPECT_TRUE(dark->properties.inMutuallyExclusiveGroup);
  dark->properties.onTap();
  h.settle();
  EXPECT_EQ(picks, std::vector<std::string>{"Dark"});
}

}  // namespace
}  // namespace vendrel
