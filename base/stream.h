#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/main_loop.h"
#include "base/task.h"

namespace base {

// Keeps one listener of a stream alive; destroying it (or cancel()) stops delivery at once, also of events
// already on their way.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      cancel();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  bool active() const { return cancel_ != nullptr; }

 private:
  std::function<void()> cancel_;
};

// A broadcast stream: every listener present when an event is added receives it, asynchronously on the
// main context, in the order events were added. The owner adds; others listen.
template <typename T>
class Stream {
 public:
  Stream() : core_(std::make_shared<Core>()) {}
  ~Stream() { close(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  [[nodiscard]] Subscription listen(std::function<void(const T&)> onEvent,
                                    std::function<void()> onDone = {}) {
    auto listener = std::make_shared<Listener>();
    listener->onEvent = std::move(onEvent);
    listener->onDone = std::move(onDone);
    if (core_->closed) {
      if (listener->onDone)
        post([listener] {
          if (listener->active) listener->onDone();
        });
      return Subscription([listener] { listener->active = false; });
    }
    core_->listeners.push_back(listener);
    std::weak_ptr<Core> weak = core_;
    return Subscription([weak, listener] {
      listener->active = false;
      if (auto core = weak.lock()) std::erase(core->listeners, listener);
    });
  }

  void add(T event) {
    if (core_->closed || core_->listeners.empty()) return;
    post([targets = core_->listeners, event = std::move(event)] {
      for (const auto& l : targets)
        if (l->active) l->onEvent(event);
    });
  }

  // Ends the stream: listeners get their done callback after every event added before.
  void close() {
    if (core_->closed) return;
    core_->closed = true;
    post([targets = std::move(core_->listeners)] {
      for (const auto& l : targets)
        if (l->active && l->onDone) l->onDone();
    });
    core_->listeners.clear();
  }

  bool hasListeners() const { return !core_->listeners.empty(); }
  bool isClosed() const { return core_->closed; }

  // The next event; a closed stream gives StreamClosed.
  Task<T> next() {
    Completer<T> completer;
    // The subscription keeps itself alive through its own listener until an answer; cancelling it on
    // either answer breaks that cycle.
    auto holder = std::make_shared<Subscription>();
    *holder = listen(
        [completer, holder](const T& event) mutable {
          if (!completer.isCompleted()) completer.complete(event);
          holder->cancel();
        },
        [completer, holder]() mutable {
          if (!completer.isCompleted()) completer.completeError(StreamClosed());
          holder->cancel();
        });
    return completer.task();
  }

  class StreamClosed : public std::runtime_error {
   public:
    StreamClosed() : std::runtime_error("stream closed") {}
  };

 private:
  struct Listener {
    std::function<void(const T&)> onEvent;
    std::function<void()> onDone;
    bool active = true;
  };
  struct Core {
    std::vector<std::shared_ptr<Listener>> listeners;
    bool closed = false;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace base
