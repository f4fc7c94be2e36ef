// Starting the profile over the network and stopping it again in one process.

#include "app/people/me/me_start.h"

#include <gtest/gtest.h>

#include "app/core/state/kept_lists.h"
#include "app/net/service/net.h"
#include "app/people/me/me.h"
#include "base/main_loop.h"

namespace me {
namespace {

TEST(MeStart, AStopTakesBackWhatTheStartInstalledAndStartsDoNotPileUp) {
  base::FakeClock clock;
  net::Net net(clock);
  Me me(clock);
  bool othersRan = false;
  me.afterHello.push_back([&othersRan] { othersRan = true; });
  net::MemoryMeStore first;
  first.set("me_username", "ana");

  startMe(me, first, net);
  startMe(me, first, net);
  base::drain();
  EXPECT_TRUE(me.started());
  EXPECT_EQ(me.afterHello.size(), 2u);  // the other hook and one pull
  EXPECT_TRUE(core::KeptLists::instance().hasSource());
  EXPECT_TRUE(me.secretRead);

  stopMe(me);
  base::drain();
  EXPECT_FALSE(me.started());
  EXPECT_EQ(me.username(), std::nullopt);
  ASSERT_EQ(me.afterHello.size(), 1u);  // only what someone else installed stays
  me.afterHello.front()();
  EXPECT_TRUE(othersRan);
  EXPECT_FALSE(core::KeptLists::instance().hasSource());
  EXPECT_FALSE(me.secretRead);
  EXPECT_FALSE(me.takeMove);

  net::MemoryMeStore second;
  second.set("me_username", "bo");
  startMe(me, second, net);
  base::drain();
  EXPECT_EQ(me.username(), "bo");
  EXPECT_EQ(me.afterHello.size(), 2u);
  stopMe(me);
  base::drain();
}

}  // namespace
}  // namespace me
