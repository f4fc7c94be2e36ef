#include <gtest/gtest.h>

#include "engine/ui/harness.h"
#include "engine/ui/lazy_list.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

class LazyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CounterState::created = CounterState::disposed = 0;
    heights.assign(10000, 20.0);
  }
  Child list() {
    return make<Swap>([this] {
      auto header = keyed(Key("header"), make<SizedBox>(std::nullopt, 50.0));
      return make<LazyList>(controller, std::vector<Sliver>{
          Sliver::box(header),
          Sliver::list(10000, [this](int i) { return keyed(Key("row" + std::to_string(i)), make<Counter>("r" + std::to_string(i), heights[i])); }),
      });
    });
  }
  ListController controller, shortCtl;
  std::vector<double> heights;
  Harness h{{300, 400}};
};

TEST_F(LazyListTest, BuildsOnlyRowsNearTheViewport) {
  h.pump(list());
  // 400 px of viewport and 250 px of cache below at 20 px a row, after a 50 px header.
  EXPECT_EQ(controller.firstVisible(), 0);
  EXPECT_EQ(controller.lastVisible(), 18);
  EXPECT_LE(CounterState::created, 35);
  EXPECT_FALSE(h.byKey(Key("row9999")).found());
  EXPECT_DOUBLE_EQ(h.byKey(Key("row0")).rect().top, 50);

  // One screen further, rows that left the cache are gone and new ones are built.
  h.scroll({150, 200}, 400);
  EXPECT_EQ(controller.firstVisible(), 18);
  EXPECT_FALSE(h.byKey(Key("row0")).found());
  EXPECT_TRUE(h.byKey(Key("row30")).found());
  EXPECT_LE(CounterState::created - CounterState::disposed, 70);

  // Far away and back to the end: the last row rests on the bottom edge.
  controller.jumpTo(9990);
  h.pump();
  EXPECT_DOUBLE_EQ(h.byKey(Key("row9999")).rect().bottom(), 400);
  EXPECT_EQ(controller.lastVisible(), 10000);
  EXPECT_LE(CounterState::created - CounterState::disposed, 70);
}

TEST_F(LazyListTest, RowUnderThePointerStaysWhenRowsAboveGrow) {
  h.pump(list());
  controller.jumpTo(500);
  h.pump();
  Rect before = h.byKey(Key("row510")).rect();
  h.hover(before.center());
  // Rows above it, on screen and off, grow.
  for (int i = 495; i < 510; ++i) heights[i] = 45;
  h.byType<Swap>().state<SwapState>().setState();
  h.pump();
  EXPECT_DOUBLE_EQ(h.byKey(Key("row510")).rect().top, before.top);
  EXPECT_DOUBLE_EQ(h.byKey(Key("row509")).rect().height, 45);
  EXPECT_DOUBLE_EQ(h.byKey(Key("row509")).rect().bottom(), before.top);
}

TEST_F(LazyListTest, RowsKeepStateWhileNearAndRebuildWithoutLosingIt) {
  h.pump(list());
  h.byKey(Key("row3")).state<CounterState>().count = 9;
  h.scroll({150, 200}, 100);
  h.byType<Swap>().state<SwapState>().setState();
  h.pump();
  EXPECT_EQ(h.byKey(Key("row3")).state<CounterState>().count, 9);
}

TEST_F(LazyListTest, StartClampsAndShortListsSitAtTheTop) {
  h.pump(list());
  h.scroll({150, 200}, -500);
  EXPECT_DOUBLE_EQ(h.byKey(Key("header")).rect().top, 0);
  h.pump(make<LazyList>(shortCtl, std::vector<Sliver>{Sliver::list(3, [](int i) {
                          return keyed(Key("s" + std::to_string(i)), make<SizedBox>(std::nullopt, 30.0));
                        })}));
  shortCtl.scrollBy(200);
  h.pump();
  EXPECT_DOUBLE_EQ(h.byKey(Key("s0")).rect().top, 0);
}

TEST(ScrollViewTest, WheelAndDragMoveTheContentWithinItsExtent) {
  ScrollController ctl;
  Harness h({200, 100});
  Children rows;
  for (int i = 0; i < 10; ++i) rows.push_back(keyed(Key("c" + std::to_string(i)), make<SizedBox>(std::nullopt, 50.0)));
  h.pump(make<ScrollView>(make<Column>(rows), &ctl));
  h.scroll({100, 50}, 120);
  EXPECT_DOUBLE_EQ(ctl.offset(), 120);
  EXPECT_DOUBLE_EQ(h.byKey(Key("c3")).rect().top, 30);
  h.scroll({100, 50}, 10000);
  EXPECT_DOUBLE_EQ(ctl.offset(), 400);
  h.drag({100, 50}, {0, 40});
  EXPECT_DOUBLE_EQ(ctl.offset(), 360);
}

}  // namespace
}  // namespace engine::ui
