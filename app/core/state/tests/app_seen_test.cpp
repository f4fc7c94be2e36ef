#include "app/core/state/app_seen.h"

#include <gtest/gtest.h>

#include "engine/ui/harness.h"

namespace core {
namespace {

namespace ui = engine::ui;

class AppSeenTest : public ::testing::Test {
 protected:
  void TearDown() override { AppSeen::unbind(); }
  ui::Harness h{{100, 100}};
};

TEST_F(AppSeenTest, ValuesStayTrueUntilFollowed) {
  AppSeen::bind(&h.root());
  h.root().setLifecycle(ui::AppLifecycle::hidden);
  EXPECT_TRUE(AppSeen::now().value());
  EXPECT_TRUE(AppSeen::front().value());
  // inFront reads the window itself, followed or not.
  EXPECT_FALSE(AppSeen::inFront());
}

TEST_F(AppSeenTest, WithoutAWindowFollowDoesNothingAndALaterCallStarts) {
  AppSeen::follow();
  EXPECT_TRUE(AppSeen::inFront());
  AppSeen::bind(&h.root());
  h.root().setLifecycle(ui::AppLifecycle::inactive);
  AppSeen::follow();
  EXPECT_TRUE(AppSeen::now().value());
  EXPECT_FALSE(AppSeen::front().value());
}

TEST_F(AppSeenTest, FollowsEveryLifecycleChange) {
  AppSeen::bind(&h.root());
  AppSeen::follow();
  struct Step {
    ui::AppLifecycle state;
    bool now, front;
  } steps[] = {
      {ui::AppLifecycle::inactive, true, false}, {ui::AppLifecycle::hidden, false, false},
      {ui::AppLifecycle::resumed, true, true},   {ui::AppLifecycle::hidden, false, false},
      {ui::AppLifecycle::inactive, true, false},
  };
  for (const Step& s : steps) {
    h.root().setLifecycle(s.state);
    EXPECT_EQ(AppSeen::now().value(), s.now) << static_cast<int>(s.state);
    EXPECT_EQ(AppSeen::front().value(), s.front) << static_cast<int>(s.state);
    EXPECT_EQ(AppSeen::inFront(), s.front);
  }
}

TEST_F(AppSeenTest, SecondFollowNeitherListensTwiceNorResets) {
  AppSeen::bind(&h.root());
  AppSeen::follow();
  int told = 0;
  auto listening = AppSeen::front().listen([&] { ++told; });
  h.root().setLifecycle(ui::AppLifecycle::inactive);
  AppSeen::follow();
  EXPECT_FALSE(AppSeen::front().value());
  h.root().setLifecycle(ui::AppLifecycle::resumed);
  EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace core
