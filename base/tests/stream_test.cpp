#include "base/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

TEST(Stream, BroadcastsInOrderToListenersPresentAtAdd) {
  Stream<int> stream;
  std::vector<int> a, b, late;
  Subscription sa = stream.listen([&](const int& v) { a.push_back(v); });
  Subscription sb = stream.listen([&](const int& v) { b.push_back(v); });
  stream.add(1);
  stream.add(2);
  Subscription sl = stream.listen([&](const int& v) { late.push_back(v); });
  stream.add(3);
  EXPECT_TRUE(a.empty());  // delivery is asynchronous
  drain();
  EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(late, (std::vector<int>{3}));
}

TEST(Stream, CancelledSubscriptionGetsNothingMoreEvenInFlight) {
  Stream<std::string> stream;
  std::vector<std::string> got;
  auto sub = std::make_unique<Subscription>(stream.listen([&](const std::string& s) { got.push_back(s); }));
  stream.add("before");
  sub.reset();
  stream.add("after");
  drain();
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(stream.hasListeners());
}

TEST(Stream, CloseEndsListenersAfterPendingEventsAndNextSeesIt) {
  auto stream = std::make_unique<Stream<int>>();
  std::vector<std::string> log;
  Subscription s =
      stream->listen([&](const int& v) { log.push_back(std::to_string(v)); }, [&] { log.push_back("done"); });
  Task<int> next = stream->next();
  stream->add(9);
  EXPECT_EQ(runUntilDone(next), 9);
  Task<int> never = stream->next();
  stream.reset();
  EXPECT_THROW(runUntilDone(never), Stream<int>::StreamClosed);
  EXPECT_EQ(log, (std::vector<std::string>{"9", "done"}));
}

// A next() that ends with the stream, whether it waited before the close or asked after it, lets go of
// everything it held once it has answered.
TEST(Stream, NextLetsGoOfItsListenerOnceTheStreamHasClosed) {
  for (const bool askAfterClose : {false, true}) {
    std::weak_ptr<detail::State<int>> held;
    {
      Stream<int> stream;
      if (askAfterClose) stream.close();
      Task<int> next = stream.next();
      held = next.state();
      stream.close();
      EXPECT_THROW(runUntilDone(next), Stream<int>::StreamClosed);
    }
    drain();
    EXPECT_TRUE(held.expired()) << (askAfterClose ? "asked after the close" : "waiting at the close");
  }
}

}  // namespace
}  // namespace base
