#include "relay/hub/asio_hub_clock.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

namespace relay {

struct AsioHubClock::Timers {
  TimerId lastId = 0;
  std::unordered_map<TimerId, std::unique_ptr<boost::asio::steady_timer>> live;
};

AsioHubClock::AsioHubClock(boost::asio::io_context& loop)
    : loop_(loop), timers_(std::make_shared<Timers>()) {}

AsioHubClock::~AsioHubClock() {
  for (auto& [id, timer] : timers_->live)
    timer->cancel();
}

std::int64_t AsioHubClock::now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

HubClock::TimerId AsioHubClock::after(std::int64_t ms, std::function<void()> fire) {
  const TimerId id = ++timers_->lastId;
  auto timer = std::make_unique<boost::asio::steady_timer>(loop_, std::chrono::milliseconds(ms < 0 ? 0 : ms));
  std::weak_ptr<Timers> weak = timers_;
  timer->async_wait([weak, id, fire = std::move(fire)](const boost::system::error_code& error) {
    auto timers = weak.lock();
    if (!timers || error) return;
    if (timers->live.erase(id) == 0) return;
    fire();
  });
  timers_->live.emplace(id, std::move(timer));
  return id;
}

void AsioHubClock::cancel(TimerId id) {
  auto it = timers_->live.find(id);
  if (it == timers_->live.end()) return;
  it->second->cancel();
  timers_->live.erase(it);
}

void AsioHubClock::post(std::function<void()> task) {
  boost::asio::post(loop_, std::move(task));
}

void AsioHubWorker::aside(std::function<void()> work) {
  boost::asio::post(pool_, std::move(work));
}

}  // namespace relay
