#include "relay/hub/asio_hub_clock.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>

namespace relay {
namespace {

TEST(AsioHubClock, FiresDueTimersSkipsCancelledOnesAndBringsWorkBack) {
  boost::asio::io_context loop;
  AsioHubClock clock(loop);
  AsioHubWorker worker;
  std::vector<std::string> order;
  clock.after(0, [&] { order.push_back("timer"); });
  const auto cancelled = clock.after(0, [&] { order.push_back("cancelled"); });
  clock.cancel(cancelled);
  clock.post([&] { order.push_back("posted"); });
  auto guard = boost::asio::make_work_guard(loop);
  worker.aside([&] {
    const int result = 42;
    clock.post([&, result] {
      order.push_back("back " + std::to_string(result));
      guard.reset();
    });
  });
  loop.run();
  EXPECT_EQ(std::count(order.begin(), order.end(), "cancelled"), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), "timer"), 1);
  EXPECT_EQ(std::count(order.begin(), order.end(), "back 42"), 1);
  EXPECT_GT(clock.now(), 1'600'000'000'000);
}

}  // namespace
}  // namespace relay
