#include "base/clock.h"

#include <glib.h>

#include <unordered_map>

#include "base/main_loop.h"

namespace base {
namespace {

class SystemClock : public Clock {
 public:
  Millis now() const override {
    return std::chrono::duration_cast<Millis>(std::chrono::microseconds(g_get_monotonic_time()));
  }
  std::int64_t epochMs() const override { return g_get_real_time() / 1000; }

  TimerId schedule(Millis delay, std::function<void()> fire) override {
    const TimerId id = nextId_++;
    auto* entry = new Entry{this, id, std::move(fire)};
    const guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(std::max<Millis::rep>(0, delay.count())),
        [](gpointer data) -> gboolean {
          auto* e = static_cast<Entry*>(data);
          e->clock->sources_.erase(e->id);
          auto fire = std::move(e->fire);
          fire();
          return G_SOURCE_REMOVE;
        },
        entry, [](gpointer data) { delete static_cast<Entry*>(data); });
    sources_[id] = source;
    return id;
  }

  void cancel(TimerId id) override {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    g_source_remove(it->second);
    sources_.erase(it);
  }

 private:
  struct Entry {
    SystemClock* clock;
    TimerId id;
    std::function<void()> fire;
  };
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, guint> sources_;
};

Clock* currentClock = nullptr;

}  // namespace

Clock& Clock::system() {
  static SystemClock* clock = new SystemClock;
  return *clock;
}

Clock& Clock::current() {
  return currentClock ? *currentClock : system();
}

void Clock::setCurrent(Clock* clock) {
  currentClock = clock;
}

FakeClock::FakeClock(std::int64_t epochMs) : epochStart_(epochMs) {}

Clock::TimerId FakeClock::schedule(Millis delay, std::function<void()> fire) {
  const TimerId id = nextId_++;
  const Millis at = now_ + std::max(Millis(0), delay);
  timers_.emplace(Due{at, id}, std::move(fire));
  dueOf_[id] = at;
  return id;
}

void FakeClock::cancel(TimerId id) {
  auto it = dueOf_.find(id);
  if (it == dueOf_.end()) return;
  timers_.erase(Due{it->second, id});
  dueOf_.erase(it);
}

void FakeClock::advance(Millis by) {
  const Millis target = now_ + by;
  drain();
  while (!timers_.empty() && timers_.begin()->first.at <= target) {
    auto node = timers_.extract(timers_.begin());
    dueOf_.erase(node.key().id);
    now_ = node.key().at;
    node.mapped()();
    drain();
  }
  now_ = target;
  drain();
}

struct Timer::Shared {
  Clock* clock = nullptr;
  Clock::TimerId id = 0;
  bool active = false;
  Millis every{0};
  std::function<void()> fire;
};

Timer::Timer(Millis delay, std::function<void()> fire, Clock& clock) : shared_(std::make_shared<Shared>()) {
  shared_->clock = &clock;
  shared_->fire = std::move(fire);
  shared_->active = true;
  std::weak_ptr<Shared> weak = shared_;
  shared_->id = clock.schedule(delay, [weak] {
    auto s = weak.lock();
    if (!s || !s->active) return;
    s->active = false;
    auto fire = s->fire;
    fire();
  });
}

Timer Timer::periodic(Millis every, std::function<void()> fire, Clock& clock) {
  Timer timer;
  timer.shared_ = std::make_shared<Shared>();
  timer.shared_->clock = &clock;
  timer.shared_->every = std::max(Millis(1), every);
  timer.shared_->fire = std::move(fire);
  timer.shared_->active = true;
  arm(timer.shared_, timer.shared_->every);
  return timer;
}

void Timer::arm(const std::shared_ptr<Shared>& shared, Millis delay) {
  std::weak_ptr<Timer::Shared> weak = shared;
  shared->id = shared->clock->schedule(delay, [weak] {
    auto s = weak.lock();
    if (!s || !s->active) return;
    // Re-arm first, so a callback that cancels the timer wins.
    arm(s, s->every);
    auto fire = s->fire;
    fire();
  });
}

Timer::Timer(Timer&& other) noexcept : shared_(std::move(other.shared_)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

void Timer::cancel() {
  if (!shared_) return;
  if (shared_->active) shared_->clock->cancel(shared_->id);
  shared_->active = false;
  shared_.reset();
}

bool Timer::isActive() const {
  return shared_ && shared_->active;
}

}  // namespace base
