#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/main_loop.h"

namespace base {

// The error a task ends with when its coroutine was dropped because its owner went away.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cancelled") {}
};

class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("timed out") {}
};

// An owner keeps a Lifetime; coroutines that `co_await boundTo(lifetime)` are never resumed after the
// owner is gone: at their next resumption their frame is destroyed instead (locals unwound, the task
// ends with Cancelled).
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<void> token() const { return token_; }
  // Cancels everything bound so far; later bindings start afresh.
  void renew() { token_ = std::make_shared<char>(0); }

 private:
  std::shared_ptr<void> token_;
};

namespace detail {

struct Unit {};

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

void logUnobserved(std::exception_ptr error);

// What every task coroutine's promise carries besides its result: whether the frame still exists, and
// the owner it is bound to.
struct PromiseBase {
  std::shared_ptr<char> frameAlive = std::make_shared<char>(0);
  std::weak_ptr<void> owner;
  bool bound = false;
};

// Resumes a suspended coroutine on the main context, unless its frame is gone; destroys it instead when
// the owner it was bound to is gone.
template <typename P>
std::function<void()> resumer(std::coroutine_handle<P> h) {
  if constexpr (std::is_base_of_v<PromiseBase, P>) {
    PromiseBase& p = h.promise();
    std::weak_ptr<char> alive = p.frameAlive;
    return [h, alive] {
      if (alive.expired()) return;
      PromiseBase& promise = h.promise();
      if (promise.bound && promise.owner.expired()) {
        h.destroy();
        return;
      }
      h.resume();
    };
  } else {
    return [h] { h.resume(); };
  }
}

template <typename T>
struct State : std::enable_shared_from_this<State<T>> {
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  bool done = false;
  bool observed = false;
  std::vector<std::function<void()>> waiters;

  ~State() {
    if (error && !observed) logUnobserved(error);
  }

  void finish() {
    done = true;
    auto list = std::move(waiters);
    // A waiter runs on a later turn, when whatever made the result (a coroutine's frame) may be gone: each
    // keeps the result alive until it has read it.
    for (auto& w : list)
      post([self = this->shared_from_this(), w = std::move(w)] { w(); });
  }
  void succeed(Stored<T> v) {
    value.emplace(std::move(v));
    finish();
  }
  void fail(std::exception_ptr e) {
    error = std::move(e);
    finish();
  }
  // Runs `w` on the main context once done (on a later turn even when done already).
  void whenDone(std::function<void()> w) {
    if (done) {
      post([self = this->shared_from_this(), w = std::move(w)] { w(); });
    } else {
      waiters.push_back(std::move(w));
    }
  }
};

template <typename T, typename Promise>
struct PromiseReturn {
  void return_value(T v) { static_cast<Promise*>(this)->state->succeed(std::move(v)); }
};

template <typename Promise>
struct PromiseReturn<void, Promise> {
  void return_void() { static_cast<Promise*>(this)->state->succeed(Unit{}); }
};

}  // namespace detail

template <typename T = void>
class Task;

// Binds the awaiting coroutine to an owner's Lifetime; does not suspend.
struct BoundTo {
  std::weak_ptr<void> owner;
  bool await_ready() const noexcept { return false; }
  template <typename P>
  bool await_suspend(std::coroutine_handle<P> h) noexcept {
    if constexpr (std::is_base_of_v<detail::PromiseBase, P>) {
      h.promise().owner = owner;
      h.promise().bound = true;
    }
    return false;
  }
  void await_resume() const noexcept {}
};
inline BoundTo boundTo(const Lifetime& lifetime) {
  return BoundTo{lifetime.token()};
}

// A running piece of asynchronous work: it starts at once, may be awaited by any number of awaiters (or
// none), gives each awaiter its result or its error, and logs an error that nobody awaited. Awaiters
// always resume on the main context on a later turn, never inside the completing caller's stack frame.
template <typename T>
class Task {
 public:
  using Value = T;
  using State = detail::State<T>;

  struct promise_type : detail::PromiseBase, detail::PromiseReturn<T, promise_type> {
    std::shared_ptr<State> state = std::make_shared<State>();

    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->fail(std::current_exception()); }
    ~promise_type() {
      // A frame destroyed before it finished was cancelled.
      if (!state->done) state->fail(std::make_exception_ptr(Cancelled()));
    }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  bool valid() const { return state_ != nullptr; }
  bool isDone() const { return state_ && state_->done; }
  bool hasError() const { return state_ && state_->done && state_->error; }

  // For code that has waited by other means (tests after runUntil): the value, or the error rethrown.
  detail::Stored<T> result() const {
    state_->observed = true;
    if (!state_->done) throw std::logic_error("task has not finished");
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  // Runs `then` on the main context once the task is done, whatever its outcome.
  void whenDone(std::function<void()> then) const { state_->whenDone(std::move(then)); }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
      state->observed = true;
      state->whenDone(detail::resumer(h));
    }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// The completing side of a task that is not a coroutine (callbacks, other threads via post()).
template <typename T = void>
class Completer {
 public:
  Completer() : state_(std::make_shared<detail::State<T>>()) {}

  Task<T> task() const { return Task<T>(state_); }
  bool isCompleted() const { return state_->done; }

  template <typename U = T>
  requires(!std::is_void_v<U>) void complete(U value) {
    ensureOpen();
    state_->succeed(std::move(value));
  }
  void complete() requires std::is_void_v<T> {
    ensureOpen();
    state_->succeed(detail::Unit{});
  }
  void completeError(std::exception_ptr error) {
    ensureOpen();
    state_->fail(std::move(error));
  }
  template <typename E>
  void completeError(E error) {
    completeError(std::make_exception_ptr(std::move(error)));
  }

 private:
  void ensureOpen() const {
    if (state_->done) throw std::logic_error("completer already completed");
  }
  std::shared_ptr<detail::State<T>> state_;
};

// A task that ends after `delay` on `clock`.
Task<void> sleep(Millis delay, Clock& clock = Clock::current());

// Races `task` against `limit`: the task's own outcome when it ends in time, else TimeoutError. The raced
// task keeps running; only the wait ends.
template <typename T>
Task<T> timeout(Task<T> task, Millis limit, Clock& clock = Clock::current()) {
  Completer<T> completer;
  // The clock owns the limit's timer, so it fires even when the raced task is gone.
  const Clock::TimerId timer = clock.schedule(limit, [completer]() mutable {
    if (!completer.isCompleted()) completer.completeError(TimeoutError());
  });
  // The raced task's own waiter list holds this callback, so it must not hold the task: a task that never
  // ends would otherwise keep itself alive.
  std::weak_ptr<detail::State<T>> weak = task.state();
  Clock* limitClock = &clock;
  std::weak_ptr<void> clockAlive = clock.liveness();
  task.whenDone([completer, weak, timer, limitClock, clockAlive]() mutable {
    if (!clockAlive.expired()) limitClock->cancel(timer);
    auto state = weak.lock();
    if (!state || completer.isCompleted()) return;
    state->observed = true;
    if (state->error) {
      completer.completeError(state->error);
    } else if constexpr (std::is_void_v<T>) {
      completer.complete();
    } else {
      completer.complete(*state->value);
    }
  });
  return completer.task();
}

// Runs the main context until the task ends, then gives its result (or throws its error); TimeoutError
// when it does not end within `limit`. For programs and tests, never from inside a coroutine.
template <typename T>
detail::Stored<T> runUntilDone(const Task<T>& task, Millis limit = std::chrono::seconds(10)) {
  if (!runUntil([&] { return task.isDone(); }, limit)) throw TimeoutError();
  return task.result();
}

}  // namespace base
