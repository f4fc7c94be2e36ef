#pragma once

// Time, timers and posted work of the relay's one event loop. Every rule of the hub that waits (hello
// timeout, periodic ticks, log saves, held-back refusals) goes through this, so tests drive it by hand.

#include <cstdint>
#include <functional>

namespace relay {

class HubClock {
 public:
  using TimerId = std::uint64_t;
  virtual ~HubClock() = default;
  // Milliseconds since the epoch.
  virtual std::int64_t now() = 0;
  // Runs fire once on the loop after ms; a cancelled timer never fires. Ids are never 0.
  virtual TimerId after(std::int64_t ms, std::function<void()> fire) = 0;
  virtual void cancel(TimerId id) = 0;
  // Runs task on the loop soon, after the current callback has returned.
  virtual void post(std::function<void()> task) = 0;
};

// Runs work away from the event loop (file compaction, whole rewrites); results come back with post.
class HubWorker {
 public:
  virtual ~HubWorker() = default;
  virtual void aside(std::function<void()> work) = 0;
};

}  // namespace relay
