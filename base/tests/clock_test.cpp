#include "base/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/main_loop.h"

namespace base {
namespace {

TEST(FakeClock, FiresInDueOrderAndCancels) {
  FakeClock clock(1000);
  std::vector<int> fired;
  clock.schedule(Millis(30), [&] { fired.push_back(30); });
  const auto gone = clock.schedule(Millis(10), [&] { fired.push_back(10); });
  clock.schedule(Millis(20), [&] {
    fired.push_back(20);
    // A timer scheduled while advancing fires in the same advance when it falls due.
    clock.schedule(Millis(5), [&] { fired.push_back(25); });
  });
  clock.cancel(gone);
  clock.advance(Millis(29));
  EXPECT_EQ(fired, (std::vector<int>{20, 25}));
  EXPECT_EQ(clock.now(), Millis(29));
  EXPECT_EQ(clock.epochMs(), 1029);
  clock.advance(Millis(1));
  EXPECT_EQ(fired, (std::vector<int>{20, 25, 30}));
}

TEST(Timer, OwnerControlsItsLife) {
  FakeClock clock;
  int once = 0, every = 0, dropped = 0;
  Timer single(
      Millis(10), [&] { ++once; }, clock);
  Timer periodic = Timer::periodic(
      Millis(10), [&] { ++every; }, clock);
  {
    Timer gone(
        Millis(5), [&] { ++dropped; }, clock);
  }
  clock.advance(Millis(35));
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(single.isActive());
  EXPECT_EQ(every, 3);
  EXPECT_EQ(dropped, 0);
  periodic.cancel();
  clock.advance(Millis(100));
  EXPECT_EQ(every, 3);
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // A periodic timer may stop itself from its own callback.
  int ticks = 0;
  Timer self;
  self = Timer::periodic(
      Millis(1),
      [&] {
        if (++ticks == 2) self.cancel();
      },
      clock);
  clock.advance(Millis(10));
  EXPECT_EQ(ticks, 2);
}

TEST(Timer, SystemClockFiresOnTheMainContext) {
  bool fired = false;
  Timer t(
      Millis(1), [&] { fired = true; }, Clock::system());
  EXPECT_TRUE(runUntil([&] { return fired; }));
}

}  // namespace
}  // namespace base
