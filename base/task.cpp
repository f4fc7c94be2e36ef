#include "base/task.h"

#include "base/log.h"

namespace base {

namespace detail {

void logUnobserved(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    // Cancellation is how an owner ends its work; nobody needs to hear about it.
  } catch (const std::exception& e) {
    log::warning("task", std::string("unhandled error in a task nobody awaited: ") + e.what());
  } catch (...) {
    log::warning("task", "unhandled error in a task nobody awaited");
  }
}

}  // namespace detail

Task<void> sleep(Millis delay, Clock& clock) {
  Completer<void> completer;
  clock.schedule(delay, [completer]() mutable { completer.complete(); });
  return completer.task();
}

}  // namespace base
