#include "app/people/me/lookup_budget.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace me {
namespace {

constexpr std::int64_t kHour = LookupBudget::kWindow;

TEST(LookupBudget, SharesThirtyAnHourAmongTheDevices) {
  base::FakeClock clock;
  LookupBudget budget(clock);
  struct Row {
    int devices, perDevice, forRequests;
  };
  const Row rows[] = {{1, 30, 20}, {2, 15, 10}, {3, 10, 7}, {4, 7, 5},  {5, 6, 4}, {6, 5, 4},
                      {7, 4, 3},   {8, 3, 2},   {10, 3, 2}, {11, 2, 1}, {40, 2, 1}};
  for (const auto& row : rows) {
    budget.devicesOf = [n = row.devices]() -> std::optional<std::pair<int, int>> { return std::pair(0, n); };
    EXPECT_EQ(budget.perDevice(), row.perDevice) << row.devices;
    EXPECT_EQ(budget.forRequests(), row.forRequests) << row.devices;
  }
  budget.devicesOf = []() -> std::optional<std::pair<int, int>> { throw std::runtime_error("no"); };
  EXPECT_EQ(budget.perDevice(), 30);
  budget.devicesOf = []() -> std::optional<std::pair<int, int>> { return std::pair(0, 0); };
  EXPECT_EQ(budget.perDevice(), 30);
}

TEST(LookupBudget, WatchAndRequestsWaitForTheOldestCountedLookup) {
  base::FakeClock clock;
  LookupBudget budget(clock);
  const std::int64_t start = clock.epochMs();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(budget.take()) << i;
    clock.advance(base::Millis(1000));
  }
  EXPECT_FALSE(budget.take());
  EXPECT_TRUE(budget.may(true));
  EXPECT_EQ(budget.nextFree(false), start + kHour);
  for (int i = 0; i < 10; ++i)
    budget.took();
  EXPECT_FALSE(budget.may(true));
  EXPECT_EQ(budget.nextFree(true), start + kHour);
  clock.advance(base::Millis(start + kHour - clock.epochMs()));
  EXPECT_TRUE(budget.may(true));
  EXPECT_FALSE(budget.may(false));  // the 20 most recent still hold the friend-request share
}

TEST(LookupBudget, ARefusalHoldsEverythingForAnHour) {
  base::FakeClock clock;
  LookupBudget budget(clock);
  budget.took();
  const std::int64_t first = clock.epochMs();
  clock.advance(base::Millis(10 * 60'000));
  const std::int64_t at = budget.refused();
  EXPECT_FALSE(budget.may(true));
  EXPECT_EQ(budget.refusedUntil(), at + kHour);
  EXPECT_EQ(budget.freesBy(), first + kHour);
  clock.advance(base::Millis(kHour));
  EXPECT_TRUE(budget.may(true));
  EXPECT_EQ(budget.refusedUntil(), std::nullopt);
  EXPECT_EQ(budget.freesBy(), std::nullopt);
  EXPECT_TRUE(LookupBudget::isRefusal(std::runtime_error("Too many lookups. Try again in an hour.")));
  EXPECT_FALSE(LookupBudget::isRefusal(std::runtime_error("The relay server did not answer.")));
}

// A clock that goes back moves the refusal to now and forgets lookups from the future.
class SettableClock : public base::FakeClock {
 public:
  std::int64_t epochMs() const override { return at; }
  std::int64_t at = 1'700'000'000'000;
};

TEST(LookupBudget, AClockSetBackMovesTheRefusalToNow) {
  SettableClock clock;
  LookupBudget budget(clock);
  budget.took();
  budget.refused();
  clock.at -= 5 * 60'000;
  EXPECT_EQ(budget.refusedUntil(), clock.at + kHour);
  EXPECT_EQ(budget.nextFree(true), clock.at + kHour);
  budget.clear();
  EXPECT_TRUE(budget.may(false));
}

}  // namespace
}  // namespace me
