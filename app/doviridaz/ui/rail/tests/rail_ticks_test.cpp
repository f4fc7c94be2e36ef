#include "app/doviridaz/ui/rail/rail_ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace doviridaz::rail {
namespace {

RailMark mark(std::int64_t time, std::string address = "ann", bool line = false) {
  RailMark m;
  m.time = time;
  m.address = std::move(address);
  m.mine = m.address == "me";
  m.line = line;
  return m;
}

TEST(RailTicksTest, DensityCountsNeighboursWithinFiveMinutesInclusive) {
  EXPECT_TRUE(ticksOf({}, 5).empty());
  EXPECT_TRUE(ticksOf({mark(1)}, 0).empty());
  std::vector<RailMark> burst;
  for (int k = 0; k < 12; ++k)
    burst.push_back(mark(600000 - k * 1000));
  for (const auto& t : ticksOf(burst, 12))
    EXPECT_DOUBLE_EQ(t.density, 1.0);
  auto apart = ticksOf({mark(7200000), mark(3600000), mark(0)}, 3);
  for (const auto& t : apart)
    EXPECT_DOUBLE_EQ(t.density, 0.0);
  // Four neighbours: two newer, two older, the farthest exactly 300,000 ms away.
  auto four = ticksOf(
      {mark(900001), mark(900000), mark(700000), mark(600000), mark(400000), mark(300000), mark(299999)}, 7);
  EXPECT_DOUBLE_EQ(four[3].density, 0.5);
}

TEST(RailTicksTest, BucketsTakeTheMostFrequentSenderAndTheMeanDensity) {
  std::vector<RailMark> marks;
  for (int k = 0; k < 10; ++k)
    marks.push_back(mark(10'000'000 - k * 3'600'000, k == 1 || k == 2 ? "me" : "ann", k >= 6));
  auto ticks = ticksOf(marks, 3);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].address, "me") << "marks 0-2: me twice, ann once";
  EXPECT_TRUE(ticks[0].mine);
  EXPECT_EQ(ticks[1].address, "ann");
  EXPECT_FALSE(ticks[1].line) << "marks 3-5 are messages";
  EXPECT_TRUE(ticks[2].line) << "marks 6-9 are all lines";
}

TEST(RailTicksTest, SwellSpreadsTicksAroundTheFocus) {
  EXPECT_NEAR(swollen(0, 0.7), 0, 1e-6) << "the formula is good to about 1e-7";
  EXPECT_NEAR(swollen(1000, 1), 1000 + kReach, 1e-6);
  EXPECT_NEAR(swollen(-1000, 1), -1000 - kReach, 1e-6);
  EXPECT_NEAR(erf(0.5), 0.5204999, 2e-7);
  EXPECT_NEAR(erf(-0.5), -0.5204999, 2e-7);
  RailPalette palette{{0, 0, 1, 1}, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 1}, {}};
  std::vector<RailTick> ticks = {{"ann", false, 0, false}, {"me", true, 1, false}, {"", true, 0, true}};
  RailPlace place{0, 0, 3};
  auto still = strokesOf(ticks, 60, place, std::nullopt, palette);
  ASSERT_EQ(still.size(), 3u);
  EXPECT_DOUBLE_EQ(still[0].width, 3.2);
  EXPECT_DOUBLE_EQ(still[0].y, 57);
  EXPECT_DOUBLE_EQ(still[1].x0, 4) << "own ticks hang from the right edge, 18 long";
  EXPECT_DOUBLE_EQ(still[1].x1, 22);
  EXPECT_DOUBLE_EQ(still[2].x0, 2) << "a line of the user's own hangs from the left";
  EXPECT_DOUBLE_EQ(still[2].x1, 10);
  auto swelled = strokesOf(ticks, 60, place, RailSwell{1, 57}, palette);
  EXPECT_NEAR(swelled[0].width, 5.888, 1e-9);
  EXPECT_NEAR(swelled[0].x1 - swelled[0].x0, 8 * 2.4, 1e-9);
  auto outOfView = strokesOf(ticks, 60, RailPlace{0, 1, 2}, std::nullopt, palette);
  EXPECT_DOUBLE_EQ(outOfView[0].opacity, 0.42);
  EXPECT_DOUBLE_EQ(outOfView[1].opacity, 1.0);
  EXPECT_DOUBLE_EQ(outOfView[2].opacity, 0.28);
}

TEST(RailTicksTest, OnlyTicksNearTheTrackArePainted) {
  std::vector<RailTick> many(100000, RailTick{"ann", false, 0.5, false});
  RailPalette palette{{0, 0, 1, 1}, {0, 0, 0, 1}, {0.5, 0.5, 0.5, 1}, {}};
  auto strokes = strokesOf(many, 600, RailPlace{60000, 10000, 10100}, std::nullopt, palette);
  EXPECT_EQ(strokes.size(), 100u) << "ticks outside the track are skipped";
}

}  // namespace
}  // namespace doviridaz::rail
