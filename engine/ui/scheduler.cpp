#include "engine/ui/scheduler.h"

#include <algorithm>

#include <glib.h>

namespace engine::ui {

Micros SystemClock::now() const { return g_get_monotonic_time(); }

Ticker::Ticker(Scheduler& scheduler, std::function<void(Micros)> onTick)
    : scheduler_(scheduler), onTick_(std::move(onTick)) {}

Ticker::~Ticker() { stop(); }

void Ticker::start() {
  if (active_) return;
  active_ = true;
  start_ = -1;
  scheduler_.tickers_.push_back(this);
  scheduler_.requestFrame();
}

void Ticker::stop() {
  if (!active_) return;
  active_ = false;
  auto& v = scheduler_.tickers_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Scheduler::Scheduler(Clock& clock, std::function<void()> requestFrame)
    : clock_(clock), requestFrame_(std::move(requestFrame)) {}

Scheduler::TimerId Scheduler::startTimer(Micros delay, std::function<void()> fn) {
  TimerId id = nextId_++;
  timers_.emplace(clock_.now() + std::max<Micros>(0, delay), std::make_pair(id, std::move(fn)));
  if (onTimerStarted) onTimerStarted();
  return id;
}

void Scheduler::cancelTimer(TimerId id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.first == id) {
      timers_.erase(it);
      return;
    }
  }
}

Micros Scheduler::fireDueTimers() {
  // A timer may start or cancel others, so take one at a time.
  while (!timers_.empty() && timers_.begin()->first <= clock_.now()) {
    auto fn = std::move(timers_.begin()->second.second);
    timers_.erase(timers_.begin());
    fn();
  }
  return nextTimerAt();
}

Micros Scheduler::nextTimerAt() const { return timers_.empty() ? -1 : timers_.begin()->first; }

void Scheduler::tick(Micros frameTime) {
  std::vector<Ticker*> now = tickers_;
  for (Ticker* t : now) {
    if (std::find(tickers_.begin(), tickers_.end(), t) == tickers_.end()) continue;
    if (t->start_ < 0) t->start_ = frameTime;
    t->onTick_(frameTime - t->start_);
  }
  if (!tickers_.empty()) requestFrame();
}

void Timer::start(Scheduler& s, Micros delay, std::function<void()> fn) {
  cancel();
  scheduler_ = &s;
  id_ = s.startTimer(delay, [this, fn = std::move(fn)] {
    scheduler_ = nullptr;
    fn();
  });
}

void Timer::cancel() {
  if (scheduler_) scheduler_->cancelTimer(id_);
  scheduler_ = nullptr;
}

}  // namespace engine::ui
