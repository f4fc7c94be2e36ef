#pragma once

// A clock and worker that only move when told to: for tests of everything that runs on the relay loop.

#include <deque>
#include <map>
#include <utility>

#include "relay/hub/hub_clock.h"

namespace relay {

class ManualClock : public HubClock {
 public:
  explicit ManualClock(std::int64_t start = 1'700'000'000'000) : now_(start) {}

  std::int64_t now() override { return now_; }
  TimerId after(std::int64_t ms, std::function<void()> fire) override {
    const TimerId id = ++lastId_;
    timers_.emplace(std::make_pair(now_ + (ms < 0 ? 0 : ms), id), std::move(fire));
    return id;
  }
  void cancel(TimerId id) override {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->first.second == id) {
        timers_.erase(it);
        return;
      }
    }
  }
  void post(std::function<void()> task) override { posted_.push_back(std::move(task)); }

  // Runs posted tasks until none is left.
  void runPosted() {
    while (!posted_.empty()) {
      auto task = std::move(posted_.front());
      posted_.pop_front();
      task();
    }
  }
  // Moves time forward, firing due timers in time order, each followed by the tasks it posted.
  void advance(std::int64_t ms) {
    const std::int64_t until = now_ + ms;
    runPosted();
    while (!timers_.empty() && timers_.begin()->first.first <= until) {
      auto it = timers_.begin();
      now_ = it->first.first;
      auto fire = std::move(it->second);
      timers_.erase(it);
      fire();
      runPosted();
    }
    now_ = until;
  }
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  std::int64_t now_;
  TimerId lastId_ = 0;
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> timers_;
  std::deque<std::function<void()>> posted_;
};

// Keeps work until the test runs it, so tests can look at a job while it is "running".
class ManualWorker : public HubWorker {
 public:
  void aside(std::function<void()> work) override { jobs_.push_back(std::move(work)); }
  std::size_t waiting() const { return jobs_.size(); }
  void runAll() {
    while (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      job();
    }
  }

 private:
  std::deque<std::function<void()>> jobs_;
};

}  // namespace relay
