#pragma once

// The relay loop's clock on an Asio io_context: wall-clock time for stamps, steady timers for waits, and
// a one-thread pool for work sent off the loop.

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <unordered_map>

#include "relay/hub/hub_clock.h"

namespace relay {

class AsioHubClock : public HubClock {
 public:
  explicit AsioHubClock(boost::asio::io_context& loop);
  ~AsioHubClock() override;

  std::int64_t now() override;
  TimerId after(std::int64_t ms, std::function<void()> fire) override;
  void cancel(TimerId id) override;
  void post(std::function<void()> task) override;

 private:
  struct Timers;
  boost::asio::io_context& loop_;
  std::shared_ptr<Timers> timers_;
};

class AsioHubWorker : public HubWorker {
 public:
  AsioHubWorker() : pool_(1) {}
  ~AsioHubWorker() override { pool_.join(); }
  void aside(std::function<void()> work) override;

 private:
  boost::asio::thread_pool pool_;
};

}  // namespace relay
