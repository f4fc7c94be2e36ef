#include "app/core/state/notifier.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(NotifierTest, ListenersLiveAsLongAsTheirHandles) {
  Observed<int> value(0);
  int heard = 0;
  {
    auto listening = value.listen([&] { ++heard; });
    value.set(1);
    value.set(1);  // unchanged: nobody is told
    EXPECT_EQ(heard, 1);
  }
  value.set(2);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(value.listenerCount(), 0);
}

TEST(NotifierTest, ListenerMayCancelAnotherWhileBeingTold) {
  Observed<int> value(0);
  Notifier::Listening second;
  int secondHeard = 0;
  auto first = value.listen([&] { second.cancel(); });
  second = value.listen([&] { ++secondHeard; });
  value.set(1);
  EXPECT_EQ(secondHeard, 0);
}

TEST(NotifierTest, HandleOutlivingTheNotifierIsHarmless) {
  Notifier::Listening listening;
  {
    Observed<int> value(0);
    listening = value.listen([] {});
  }
  listening.cancel();
}

}  // namespace
}  // namespace core
