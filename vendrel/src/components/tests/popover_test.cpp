#include "vendrel/src/components/popover.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "vendrel/src/components/glass.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_anchored.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A pressable that shows a text; used as triggers and as controls under the panels.
std::shared_ptr<VendrelPressable> textButton(const std::string& text, std::function<void()> onTap) {
  auto p = std::make_shared<VendrelPressable>([text](ui::BuildContext&, const PressState&) -> ui::Child {
    return std::make_shared<ui::SizedBox>(80.0, 30.0, std::make_shared<ui::Text>(text));
  });
  p->onTap = std::move(onTap);
  return p;
}

std::shared_ptr<VendrelPopover> popover(const std::string& name, std::vector<std::string>* log) {
  auto p = std::make_shared<VendrelPopover>(
      [name, log](ui::BuildContext&, const VendrelTrigger& t) -> ui::Child {
        auto toggle = t.toggle;
        return textButton(name, [toggle, log, name] {
          log->push_back("toggle " + name);
          toggle();
        });
      },
      name + " panel", make<ui::SizedBox>(100.0, 40.0, make<ui::Text>(name + " content")));
  p->onOpenChange = [log, name](bool open) { log->push_back(name + (open ? " open" : " closed")); };
  return p;
}

class PopoverTest : public ::testing::Test {
 protected:
  void pumpTree(ui::Children children) {
    auto column = make<ui::Column>(std::move(children));
    column->spacing = 20;
    column->mainAxisAlignment = ui::MainAxisAlignment::start;
    h.pump(themed(make<ui::Padding>(ui::EdgeInsets::all(20), column)));
  }
  bool shows(const std::string& text) { return h.byText(text).found(); }

  ui::Harness h{{500, 400}};
  std::vector<std::string> log;
};

TEST_F(PopoverTest, OutsidePressClosesAndStillReachesTheControlUnderIt) {
  int presses = 0;
  auto row = make<ui::Row>(ui::Children{popover("a", &log), textButton("other", [&] { ++presses; })});
  row->spacing = 200;
  row->mainAxisSize = ui::MainAxisSize::min;
  pumpTree({row});
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  ASSERT_TRUE(shows("a content"));
  // The panel sits below its trigger, 12 px away, with the arrow band above it.
  EXPECT_GE(h.byText("a content").rect().top, h.byText("a").rect().bottom() + 12);

  h.tap(h.byText("other"));
  h.advance(ui::ms(300));
  EXPECT_FALSE(shows("a content"));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"toggle a", "a open", "a closed"}));
}

TEST_F(PopoverTest, TriggerOfAnOpenPopoverTogglesItOnce) {
  pumpTree({popover("a", &log)});
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  EXPECT_FALSE(shows("a content"));
  EXPECT_EQ(log, (std::vector<std::string>{"toggle a", "a open", "toggle a", "a closed"}));
}

TEST_F(PopoverTest, BackActionClosesTheLastOpenedFirst) {
  bool aOpen = false, bOpen = false;
  auto tree = [&] {
    auto a = popover("a", &log);
    a->open = aOpen;
    a->onOpenChange = [&](bool v) { aOpen = v; };
    auto b = popover("b", &log);
    b->open = bOpen;
    b->onOpenChange = [&](bool v) { bOpen = v; };
    auto row = make<ui::Row>(ui::Children{a, b});
    row->spacing = 200;
    row->mainAxisSize = ui::MainAxisSize::min;
    pumpTree({row});
    h.advance(ui::ms(300));
  };
  aOpen = true;
  tree();
  bOpen = true;
  tree();
  ASSERT_TRUE(shows("a content") && shows("b content"));
  EXPECT_TRUE(h.root().backAction());
  tree();
  EXPECT_TRUE(aOpen);
  EXPECT_FALSE(bOpen);
  EXPECT_FALSE(shows("b content"));
  EXPECT_TRUE(h.root().backAction());
  tree();
  EXPECT_FALSE(aOpen);
  EXPECT_FALSE(shows("a content"));
  EXPECT_FALSE(h.root().backAction());
}

TEST_F(PopoverTest, EscapeClosesAndReturnsFocusToTheTrigger) {
  pumpTree({popover("a", &log)});
  h.key(ui::keys::tab);
  h.key(ui::keys::enter);
  h.advance(ui::ms(300));
  ASSERT_TRUE(shows("a content"));
  ui::FocusNode* trigger = nullptr;
  ASSERT_NE(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h.root().focus().primaryFocus()->debugLabel, "VendrelPopover panel");
  h.root().dispatchKey(ui::keys::escape, true, 0);
  h.root().dispatchKey(ui::keys::escape, false, 0);
  h.advance(ui::ms(300));
  EXPECT_FALSE(shows("a content"));
  trigger = h.root().focus().primaryFocus();
  ASSERT_NE(trigger, nullptr);
  EXPECT_NE(trigger->debugLabel, "VendrelPopover panel");
  EXPECT_EQ(std::count(log.begin(), log.end(), "a closed"), 1);
}

TEST_F(PopoverTest, ControlledPopoverStaysAsItsOwnerSays) {
  auto p = popover("a", &log);
  p->open = false;
  pumpTree({p});
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  EXPECT_FALSE(shows("a content"));
  EXPECT_EQ(log.back(), "a open");
}

TEST_F(PopoverTest, MaxWidthBelowMinWidthGivesMinWidth) {
  auto p = popover("a", &log);
  p->minWidth = 200;
  p->maxWidth = 150;
  p->padding = {};
  p->child = make<ui::SizedBox>(50.0, 20.0, make<ui::Text>("a content"));
  pumpTree({p});
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  ASSERT_TRUE(shows("a content"));
  EXPECT_DOUBLE_EQ(h.byType<VendrelArrowGlass>().rect().width, 200);
}

TEST_F(PopoverTest, ReopeningWhileClosingKeepsThePanelInTheOverlay) {
  pumpTree({popover("a", &log)});
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  h.tap(h.byText("a"));
  h.advance(ui::ms(30));
  EXPECT_TRUE(shows("a content"));  // still fading out
  h.tap(h.byText("a"));
  h.advance(ui::ms(300));
  EXPECT_TRUE(shows("a content"));
}

}  // namespace
}  // namespace vendrel

namespace vendrel {
namespace {

using namespace vendrel::testing;

// An anchor whose rectangle the test sets by hand.
class ManualAnchor : public VendrelAnchor {
 public:
  std::optional<ui::Rect> at;
  std::optional<ui::Rect> rect() const override { return at; }
  bool focus() const override { return false; }
  bool holds(const std::vector<ui::HitTestResult::Entry>&) const override { return false; }
  bool equals(const VendrelAnchor& other) const override { return &other == this; }
};

TEST(VendrelAnchoredTest, ReportsOncePerChangeAfterTheFrameAndFollowsTheAnchor) {
  ui::Harness h({400, 300});
  auto anchor = std::make_shared<ManualAnchor>();
  std::vector<std::string> reports;
  auto tree = [&] {
    return make<VendrelAnchored>(anchor, Placement::bottomStart, 8, ui::Constraints{0, 100, 0, 100},
                                 [&](const AnchoredPosition& p) { reports.push_back(p.toString()); }, false,
                                 make<ui::SizedBox>(100.0, 50.0));
  };
  h.pump(tree());
  EXPECT_TRUE(reports.empty());  // never saw its anchor: nothing to report
  EXPECT_EQ(h.byType<ui::SizedBox>().rect().topLeft(), (ui::Offset{0, 0}));

  anchor->at = ui::Rect{20, 20, 60, 20};
  h.pump();
  h.pump();
  EXPECT_EQ(reports, std::vector<std::string>{"AnchoredPosition(bottom-start at 20, 48, arrow 30)"});
  // The anchor moves sideways: the panel follows; the same placement and arrow make no new report.
  anchor->at = ui::Rect{40, 20, 60, 20};
  h.pump();
  h.pump();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(h.byType<ui::SizedBox>().rect().topLeft(), (ui::Offset{40, 48}));
  // Against the right edge the panel is clamped and its arrow moves: one more report.
  anchor->at = ui::Rect{330, 20, 60, 20};
  h.pump();
  h.pump();
  EXPECT_EQ(reports.back(), "AnchoredPosition(bottom-start at 292, 48, arrow 68)");
  // Near the bottom it flips; once the anchor is gone the panel keeps its last place.
  anchor->at = ui::Rect{330, 250, 60, 20};
  h.pump();
  h.pump();
  EXPECT_EQ(reports.back(), "AnchoredPosition(top-start at 292, 192, arrow 68)");
  anchor->at.reset();
  h.pump();
  h.pump();
  EXPECT_EQ(reports.size(), 3u);
  EXPECT_EQ(h.byType<ui::SizedBox>().rect().topLeft(), (ui::Offset{292, 192}));
}

TEST(VendrelLayerStackTest, EmptyOrAbsentPanelsHoldNothing) {
  VendrelLayerStack stack;
  EXPECT_FALSE(stack.holds({}));
  ui::GlobalKey key("gone");
  stack.add(key);
  stack.add(key);
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_FALSE(stack.holds({}));
}

// Under the arrow glass lies a soft shadow that fades out below the panel, not a band cut off sharply.
TEST(VendrelArrowGlassTest, TheUnderlayFadesOutBelowThePanel) {
  ui::Harness h({300, 200}, 1);
  auto glass = make<VendrelArrowGlass>(Placement::bottom, 50.0, make<ui::SizedBox>(100.0, 40.0));
  h.pump(themed(make<ui::ColoredBox>(
      ui::Color{1, 1, 1, 1},
      make<ui::Align>(ui::Alignment::topLeft(), make<ui::Padding>(ui::EdgeInsets::all(40), glass)))));
  ui::Rect box = h.byType<VendrelArrowGlass>().rect();
  cairo_surface_t* s = h.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  auto red = [&](int x, int y) { return int(data[y * stride + x * 4 + 2]); };  // ARGB32, little-endian
  int x = static_cast<int>(box.center().x);
  int below = static_cast<int>(box.bottom());
  std::vector<int> column;
  for (int y = below + 2; y < below + 40; ++y)
    column.push_back(red(x, y));
  int steepest = 0;
  for (size_t i = 1; i < column.size(); ++i)
    steepest = std::max(steepest, std::abs(column[i] - column[i - 1]));
  EXPECT_LT(steepest, 16) << "a hard edge under the panel";
  EXPECT_LT(column[10], 245) << "no shadow a little below the panel";
  EXPECT_LT(column[0], column[10]);
  EXPECT_GT(column.back(), 245) << "the shadow does not fade out";
}

}  // namespace
}  // namespace vendrel
