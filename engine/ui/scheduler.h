#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace engine::ui {

using Micros = std::int64_t;
inline constexpr Micros ms(double milliseconds) { return static_cast<Micros>(milliseconds * 1000); }

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros now() const = 0;
};

// Monotonic time of the process.
class SystemClock : public Clock {
 public:
  Micros now() const override;
};

// Time that only moves when a test moves it.
class ManualClock : public Clock {
 public:
  Micros now() const override { return now_; }
  void advance(Micros d) { now_ += d; }

 private:
  Micros now_ = 1'000'000;
};

class Scheduler;

// Calls back once per frame with the time since it started, while active.
class Ticker {
 public:
  Ticker(Scheduler& scheduler, std::function<void(Micros elapsed)> onTick);
  ~Ticker();
  void start();
  void stop();
  bool active() const { return active_; }

 private:
  friend class Scheduler;
  Scheduler& scheduler_;
  std::function<void(Micros)> onTick_;
  bool active_ = false;
  Micros start_ = -1;
};

// One-shot timers, tickers and frame requests of one root, all on the clock it is given.
class Scheduler {
 public:
  Scheduler(Clock& clock, std::function<void()> requestFrame);
  Clock& clock() const { return clock_; }
  Micros now() const { return clock_.now(); }

  using TimerId = std::uint64_t;
  TimerId startTimer(Micros delay, std::function<void()> fn);
  void cancelTimer(TimerId id);
  // Runs every timer whose time has come, in time order; returns the time of the next, or -1.
  Micros fireDueTimers();
  Micros nextTimerAt() const;

  void requestFrame() { requestFrame_(); }
  // Told when a timer starts, so a real event loop can wake up for it.
  std::function<void()> onTimerStarted;
  void tick(Micros frameTime);
  bool hasActiveTickers() const { return !tickers_.empty(); }

 private:
  friend class Ticker;
  Clock& clock_;
  std::function<void()> requestFrame_;
  std::multimap<Micros, std::pair<TimerId, std::function<void()>>> timers_;
  TimerId nextId_ = 1;
  std::vector<Ticker*> tickers_;
};

// A timer that cancels itself when it goes away.
class Timer {
 public:
  Timer() = default;
  ~Timer() { cancel(); }
  void start(Scheduler& s, Micros delay, std::function<void()> fn);
  void cancel();
  bool active() const { return scheduler_ != nullptr; }

 private:
  Scheduler* scheduler_ = nullptr;
  Scheduler::TimerId id_ = 0;
};

}  // namespace engine::ui
