#include "app/desktop/start/start_people.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "base/failure.h"
#include "base/main_loop.h"

namespace desktop {
namespace {

class StartPeopleTest : public ::testing::Test {
 protected:
  StartPeopleTest() { sms.install(std::make_shared<core::MemoryCalls>()); }

  // A step that notes its name and, when told, fails.
  PeopleServices::Step step(const std::string& name, bool fails = false) {
    return [this, name, fails](core::AppState&) -> base::Task<void> {
      started.push_back(name);
      if (fails) throw zelko::Failure(name + " failed");
      co_return;
    };
  }

  core::Sms sms;
  core::AppState state{sms};
  std::vector<std::string> started;
};

TEST_F(StartPeopleTest, TheChainRunsInOrderAndOnlyTheWatcherMayFail) {
  PeopleServices services;
  services.net = step("net");
  services.friends = step("friends");
  services.checkRelay = step("watcher", true);
  services.groups = step("groups");
  services.circles = step("circles");
  services.relayOffers = step("offers");
  services.me = step("me");
  services.account = step("account");
  startPeople(state, services);
  base::drain();
  // The steps beside the chain start at once; the chain goes on past the watcher's failure and the missing
  // voice service.
  EXPECT_EQ(started, (std::vector<std::string>{"net", "me", "account", "friends", "watcher", "groups",
                                               "circles", "offers"}));
  const auto missing = services.missing();
  EXPECT_NE(std::find(missing.begin(), missing.end(), "voice"), missing.end());
  EXPECT_EQ(std::find(missing.begin(), missing.end(), "network"), missing.end());
}

TEST_F(StartPeopleTest, AFailingNetworkLeavesTheRestOfTheChainUnstarted) {
  PeopleServices services;
  services.net = step("net", true);
  services.friends = step("friends");
  services.me = step("me");
  startPeople(state, services);
  base::drain();
  EXPECT_EQ(started, (std::vector<std::string>{"net", "me"}));
}

}  // namespace
}  // namespace desktop
