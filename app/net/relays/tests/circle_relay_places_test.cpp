#include "app/net/relays/circle_relay_places.h"

#include <gtest/gtest.h>

#include <map>

#include "base/main_loop.h"

namespace net {
namespace {

TEST(CircleRelayPlaces, ARelayIsCheckedOnceKeepsItsLastPlaceAndIsShownOnlyOnceItAnswered) {
  std::vector<GrantedRelay> granted{{"wss://a.example.net/hub", "Climbers", "alpine"},
                                    {"wss://a2.example.net/hub", "Runners", "alpine"},
                                    {"wss://b.example.net/hub", "Runners", "basalt"}};
  std::map<std::string, int> checked;
  std::map<std::string, bool> answers{{"wss://a.example.net/hub", true}};
  CircleRelayPlaces places(
      [&](const std::string& address) -> base::Task<RelayCheck> {
        ++checked[address];
        RelayCheck check;
        if (answers[address]) {
          check.place = RelayPlace{"Lyon", 45.7, 4.8};
          check.rtt = std::chrono::microseconds(12'700);
        } else {
          check.error = "That relay couldn't be reached.";
        }
        co_return check;
      },
      [&] { return granted; });
  int told = 0;
  auto listening = places.changes().listen([&](const int&) { ++told; });

  base::runUntilDone(places.refresh());
  EXPECT_EQ(checked,
            (std::map<std::string, int>{{"wss://a.example.net/hub", 1}, {"wss://b.example.net/hub", 1}}));
  auto shown = places.placed();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].circle, "Climbers");
  EXPECT_TRUE(shown[0].up);
  EXPECT_EQ(shown[0].ms, 12);

  answers.clear();
  base::runUntilDone(places.refresh());
  shown = places.placed();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].up);
  EXPECT_EQ(shown[0].place.city, "Lyon");
  base::runUntil([] { return false; }, base::Millis(10));
  EXPECT_EQ(told, 2);

  // Without granted relays nothing changes and nobody is told; earlier places are no longer shown.
  granted.clear();
  base::runUntilDone(places.refresh());
  base::runUntil([] { return false; }, base::Millis(10));
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(places.placed().empty());
}

}  // namespace
}  // namespace net
