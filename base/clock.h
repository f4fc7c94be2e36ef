#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace base {

using Millis = std::chrono::milliseconds;

// Every timer of the app is scheduled through a Clock, so tests replace time itself instead of sleeping.
class Clock {
 public:
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;
  // Monotonic time, for durations and deadlines.
  virtual Millis now() const = 0;
  // Wall time in milliseconds since the epoch, for records and stamps.
  virtual std::int64_t epochMs() const = 0;
  // Runs `fire` on the main context once `delay` has passed; cancel() before that stops it.
  virtual TimerId schedule(Millis delay, std::function<void()> fire) = 0;
  virtual void cancel(TimerId id) = 0;

  // The real clock on the GLib main context.
  // Expires when the clock goes, for work that may finish after a test's clock is gone.
  std::weak_ptr<void> liveness() const { return alive_; }

  static Clock& system();
  // The clock services use by default: the system clock unless a test installed another.
  static Clock& current();
  static void setCurrent(Clock* clock);

 private:
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Time that moves only when the test says so. advance() fires every timer that falls due, in order of its
// due time, and lets the main context run the work each firing posts before moving on, so chains of
// sleeps and timeouts complete as they would in real time.
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int64_t epochMs = 1'700'000'000'000);

  Millis now() const override { return now_; }
  std::int64_t epochMs() const override { return epochStart_ + now_.count(); }
  TimerId schedule(Millis delay, std::function<void()> fire) override;
  void cancel(TimerId id) override;

  void advance(Millis by);
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Due {
    Millis at;
    TimerId id;
    bool operator<(const Due& o) const { return at != o.at ? at < o.at : id < o.id; }
  };
  Millis now_{0};
  std::int64_t epochStart_;
  TimerId nextId_ = 1;
  std::map<Due, std::function<void()>> timers_;
  std::map<TimerId, Millis> dueOf_;
};

// A timer that lives exactly as long as its owner keeps it: destroying or reassigning it cancels it.
class Timer {
 public:
  Timer() = default;
  Timer(Millis delay, std::function<void()> fire, Clock& clock = Clock::current());
  static Timer periodic(Millis every, std::function<void()> fire, Clock& clock = Clock::current());
  ~Timer() { cancel(); }

  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void cancel();
  bool isActive() const;

 private:
  struct Shared;
  static void arm(const std::shared_ptr<Shared>& shared, Millis delay);
  std::shared_ptr<Shared> shared_;
};

}  // namespace base
