#include "relay/ws_door/wire_budget.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace relay {
namespace {

using namespace std::chrono_literals;

class WireBudgetTest : public ::testing::Test {
 protected:
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  boost::asio::io_context io;

  std::unique_ptr<WireBudget> budget(std::uint64_t most = WireBudget::defaultMost,
                                     std::uint64_t eachOut = WireBudget::defaultEachOut) {
    return std::make_unique<WireBudget>(io.get_executor(), WireBudget::Settings{eachOut, most, nullptr},
                                        [this] { return now; });
  }

  struct Held {
    std::shared_ptr<WireHold> hold;
    std::shared_ptr<int> kills = std::make_shared<int>(0);
  };
  Held open(WireBudget& b) {
    Held h;
    h.hold = b.open([kills = h.kills] { ++*kills; });
    return h;
  }
  void run() {
    io.restart();
    io.poll();
  }
};

TEST_F(WireBudgetTest, BacklogOverEachOutForTenSecondsIsDropped) {
  auto b = budget();
  auto h = open(*b);
  EXPECT_TRUE(h.hold->queued(8388608));
  EXPECT_TRUE(h.hold->queued(1));
  EXPECT_TRUE(b->sweeping());
  now += 9999ms;
  b->sweep();
  EXPECT_EQ(*h.kills, 0);
  now += 1ms;
  b->sweep();
  EXPECT_EQ(*h.kills, 1);
  EXPECT_TRUE(h.hold->ended());
  EXPECT_EQ(b->total(), 0u);
  EXPECT_FALSE(b->sweeping()) << "the sweeper stops once nothing is held";
  EXPECT_FALSE(h.hold->queued(1));
}

TEST_F(WireBudgetTest, IncomingMessageWithoutProgressIsDroppedAfterTwentySeconds) {
  auto b = budget();
  auto h = open(*b);
  EXPECT_TRUE(h.hold->incoming(100));
  now += 10s;
  h.hold->incoming(16000);  // less than 16 KiB of progress does not count
  now += 10s;
  b->sweep();
  EXPECT_EQ(*h.kills, 1);

  auto moving = open(*b);
  moving.hold->incoming(100);
  now += 10s;
  moving.hold->incoming(100 + 16384);
  now += 19s;
  b->sweep();
  EXPECT_EQ(*moving.kills, 0);
}

TEST_F(WireBudgetTest, OverTheBudgetDropsLongestStalledThenBigger) {
  auto b = budget(4000000, 100000000);
  auto small = open(*b);
  auto large = open(*b);
  auto older = open(*b);
  older.hold->queued(1000);
  now += 1s;
  small.hold->queued(1000);
  large.hold->queued(1500000);
  now += 3s;
  // Over the limit: the longest stalled goes first, then of two equal stalls the bigger one.
  EXPECT_TRUE(small.hold->queued(2600000) || small.hold->ended());
  EXPECT_EQ(*older.kills, 1);
  EXPECT_EQ(*small.kills, 1);
  EXPECT_EQ(*large.kills, 0);
  EXPECT_LE(b->total(), 4000000u);
}

TEST_F(WireBudgetTest, OverTheBudgetWithNothingStalledDropsNothing) {
  auto b = budget(1000, 100000000);
  auto h = open(*b);
  EXPECT_TRUE(h.hold->queued(5000));
  EXPECT_EQ(*h.kills, 0);
  EXPECT_FALSE(b->hasRoom());
}

TEST_F(WireBudgetTest, BigMeansAboveTheLargerOfOneThirtySecondAndOneMebibyte) {
  struct Case {
    std::uint64_t most;
    std::uint64_t bigAbove;
  };
  for (auto c : {Case{67108864, 2097152}, Case{16777216, 1048576}}) {
    // A hold that is big for 2 s is dropped when the budget is over, even while moving.
    for (std::uint64_t size : {c.bigAbove, c.bigAbove + 1}) {
      auto b = budget(c.most, 1ull << 40);
      auto h = open(*b);
      h.hold->incoming(size);
      now += 2s;
      h.hold->incoming(size + 16384);  // progress, so only bigness can qualify it
      auto other = open(*b);
      other.hold->queued(c.most);
      EXPECT_EQ(*h.kills, size > c.bigAbove ? 1 : 0) << c.most << " " << size;
    }
  }
}

TEST_F(WireBudgetTest, WhenRoomWaitsForTheQueueToFallBelowTheWakeMark) {
  auto b = budget();
  auto h = open(*b);
  h.hold->queued(300 * 1024);
  int woken = 0;
  h.hold->whenRoom([&] { ++woken; });
  run();
  EXPECT_EQ(woken, 0);
  h.hold->sent(40 * 1024);
  run();
  EXPECT_EQ(woken, 0);
  h.hold->sent(10 * 1024);
  EXPECT_EQ(woken, 0) << "the writer wakes in its own task";
  run();
  EXPECT_EQ(woken, 1);
}

TEST_F(WireBudgetTest, ClosingAHoldWakesTheOldestWaitingWriter) {
  auto b = budget(1000, 100000000);
  auto full = open(*b);
  full.hold->behind(2000);
  auto first = open(*b);
  auto second = open(*b);
  std::vector<int> order;
  first.hold->whenRoom([&] { order.push_back(1); });
  second.hold->whenRoom([&] { order.push_back(2); });
  run();
  EXPECT_TRUE(order.empty());
  full.hold->close();
  EXPECT_EQ(b->total(), 0u);
  EXPECT_TRUE(order.empty());
  run();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(*full.kills, 0) << "closing by itself is not a kill";
}

TEST_F(WireBudgetTest, StallTimeCountsOnlyWhatWaits) {
  auto b = budget();
  auto h = open(*b);
  now += 5s;
  EXPECT_EQ(h.hold->stalledFor(now), 0s);
  h.hold->queued(100);
  now += 3s;
  EXPECT_EQ(h.hold->stalledFor(now), 3s);
  h.hold->sent(100);
  EXPECT_EQ(h.hold->stalledFor(now), 0s);
}

}  // namespace
}  // namespace relay
