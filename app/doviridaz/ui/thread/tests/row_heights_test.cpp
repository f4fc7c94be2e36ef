#include "app/doviridaz/ui/thread/row_heights.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/thread/scroll_memory.h"

namespace doviridaz {
namespace {

TEST(RowHeights, NewTableIsEmpty) {
  RowHeights t;
  EXPECT_EQ(t.whole(), 0);
  for (double y : {-5.0, 0.0, 100.0})
    EXPECT_EQ(t.at(y), 0);
}

TEST(RowHeights, ResizeGivesEstimatesAndRowsUnderOffsets) {
  RowHeights t;
  t.resize(10);
  EXPECT_EQ(t.capacity(), 64);
  EXPECT_EQ(t.whole(), 640);
  struct Case {
    double y;
    int row;
  } cases[] = {{639.9, 9}, {640, 9}, {64, 1}, {63.9, 0}, {-1, 0}, {1e9, 9}};
  for (auto c : cases)
    EXPECT_EQ(t.at(c.y), c.row) << c.y;
}

TEST(RowHeights, SetKeepsPrefixSums) {
  RowHeights t;
  t.resize(1000);
  for (int i = 0; i < 1000; i += 3)
    t.set(i, 10 + i % 7);
  double sum = 0;
  for (int i = 0; i <= 1000; ++i) {
    ASSERT_DOUBLE_EQ(t.offsetOf(i), sum) << i;
    if (i < 1000) {
      EXPECT_EQ(t.at(sum), i);
      sum += t.height(i);
    }
  }
}

TEST(RowHeights, RegiveMovesEstimatesOnlyBeyondATenth) {
  RowHeights t;
  t.resize(20);
  for (int i = 0; i < 10; ++i)
    t.set(i, 100);
  EXPECT_TRUE(t.regive());
  EXPECT_EQ(t.given(), 100);
  EXPECT_EQ(t.height(15), 100);
  t.set(0, 150);  // average 105
  EXPECT_FALSE(t.regive());
  EXPECT_EQ(t.height(15), 100);
}

TEST(RowHeights, ShrinkAndGrowBringMeasurementsBack) {
  RowHeights t;
  t.resize(100);
  for (int i = 0; i < 100; ++i)
    t.set(i, 20 + i);
  t.resize(50);
  EXPECT_EQ(t.measuredCount(), 50);
  t.resize(100);
  EXPECT_EQ(t.measuredCount(), 100);
  EXPECT_EQ(t.height(70), 90);
  double sum = 0;
  for (int i = 0; i < 100; ++i)
    sum += 20 + i;
  EXPECT_DOUBLE_EQ(t.whole(), sum);
}

TEST(RowHeights, InsertAddsEstimatedRowsInFront) {
  RowHeights t;
  t.resize(5);
  for (int i = 0; i < 5; ++i)
    t.set(i, 100);
  t.insert(0, 3);
  EXPECT_EQ(t.count(), 8);
  EXPECT_EQ(t.offsetOf(3), 300);
  EXPECT_FALSE(t.measured(0));
  EXPECT_TRUE(t.measured(3));
  t.insert(9, 1);
  EXPECT_EQ(t.count(), 8);
}

TEST(RowHeights, ForgetTurnsMeasurementsIntoTheFallback) {
  RowHeights t;
  t.resize(4);
  t.set(0, 10);
  t.set(1, 30);
  t.forget();
  EXPECT_EQ(t.measuredCount(), 0);
  EXPECT_EQ(t.fallback(), 20);
  EXPECT_EQ(t.height(1), 30);
  t.resize(5);
  EXPECT_EQ(t.height(4), 20);
}

TEST(RowHeights, StoreEvictsTheLeastRecentUnheldTable) {
  RowHeights::forgetAll("");
  auto first = RowHeights::named("evict:0");
  first->taken();
  for (int i = 1; i < 256; ++i)
    RowHeights::named("evict:" + std::to_string(i));
  auto second = RowHeights::named("evict:1");  // now the most recent
  EXPECT_EQ(RowHeights::stored(), 256);
  RowHeights::named("evict:256");
  EXPECT_EQ(RowHeights::stored(), 256);
  EXPECT_EQ(RowHeights::named("evict:0"), first);   // held: kept
  EXPECT_EQ(RowHeights::named("evict:1"), second);  // named recently: kept
  EXPECT_NE(RowHeights::named("evict:2").get(), nullptr);
  first->let();
  RowHeights::forgetAll("");
  EXPECT_EQ(RowHeights::stored(), 0);
}

TEST(RowHeights, ForgettingAHeldTableWaitsForItsLastHolder) {
  auto held = RowHeights::named("sms:1");
  auto loose = RowHeights::named("sms:2");
  auto other = RowHeights::named("inbox:1");
  held->taken();
  RowHeights::forgetAll("sms:");
  EXPECT_EQ(RowHeights::named("sms:1"), held);
  EXPECT_NE(RowHeights::named("sms:2"), loose);
  EXPECT_EQ(RowHeights::named("inbox:1"), other);
  held->let();
  EXPECT_NE(RowHeights::named("sms:1"), held);
  RowHeights::forgetAll("");
}

TEST(ScrollMemory, KeepsPlacesAwayFromTheNewestEnd) {
  ScrollMemory::keep("sms:9", "820|zelko|100", "sms:5", 48);
  EXPECT_FALSE(ScrollMemory::of("sms:9"));
  ScrollMemory::hold("sms:9", 3);
  ScrollMemory::keep("sms:9", "820|zelko|100", "sms:5", 48.5);
  EXPECT_EQ(ScrollMemory::of("sms:9"), (ScrollSpot{"820|zelko|100", std::nullopt, 48.5, "sms:5"}));
  ScrollMemory::hold("sms:9", 40);
  ScrollMemory::keep("sms:9", "820|zelko|100", std::nullopt, 500);
  EXPECT_EQ(ScrollMemory::of("sms:9")->held, 40);
  ScrollMemory::forget("sms:9");
  EXPECT_FALSE(ScrollMemory::of("sms:9"));
}

TEST(ScrollMemory, ForgetAllTakesOnlyTheExactPrefix) {
  ScrollMemory::keep("inbox:42:7", std::nullopt, std::nullopt, 900);
  ScrollMemory::keep("inbox:421:7", std::nullopt, std::nullopt, 900);
  auto table = RowHeights::named("inbox:42:7");
  auto kept = RowHeights::named("inbox:421:7");
  ScrollMemory::forgetAll("inbox:42:");
  EXPECT_FALSE(ScrollMemory::of("inbox:42:7"));
  EXPECT_TRUE(ScrollMemory::of("inbox:421:7"));
  EXPECT_NE(RowHeights::named("inbox:42:7"), table);
  EXPECT_EQ(RowHeights::named("inbox:421:7"), kept);
  ScrollMemory::forgetAll("");
}

}  // namespace
}  // namespace doviridaz
