// The account taking the app's settings at start and giving them back at stop, in one process.

#include <gtest/gtest.h>

#include "app/net/account/account.h"
#include "app/net/account/tests/account_fixture.h"

namespace net::account_test {
namespace {

// Signed out, so that a start only looks for kept words (there are none) and no upkeep outlives the test.
TEST(AccountStart, AStopGivesTheSettingsBackAndAStartAgainTakesTheNewOnes) {
  HubAccountRelay relay([]() -> HubCarrier* { return nullptr; }, base::Clock::system());
  TestPort port;
  AppAccountProfiles profiles;
  Account account(relay, port, profiles, base::Clock::system());
  int changes = 0;
  auto heard = account.changed().listen([&changes](const int&) { ++changes; });

  MemoryMeStore first;
  first.set("acct_mode", "password");
  account.start(first);
  base::drain();
  EXPECT_EQ(account.mode(), "password");

  account.stop();
  base::drain();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(account.mode(), "seed");
  // What is kept now stays out of the store given back.
  const std::string device = account.device();
  EXPECT_EQ(first.choice("acct_device"), "");
  account.stop();  // a second stop does nothing
  base::drain();
  EXPECT_EQ(changes, 2);

  MemoryMeStore second;
  second.set("acct_mode", "seedless");
  account.start(second);
  base::drain();
  EXPECT_EQ(account.mode(), "seedless");
  EXPECT_NE(account.device(), device);  // the run-only settings were not carried over
  account.stop();
  base::drain();
}

}  // namespace
}  // namespace net::account_test
