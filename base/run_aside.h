#pragma once

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "base/main_loop.h"
#include "base/task.h"

namespace base {

namespace detail {
// Runs `job` on one of a few worker threads.
void submitAside(std::function<void()> job);
}  // namespace detail

// Heavy pure work (key derivation, hashing large files, image scaling) runs on a worker thread; its
// result or error comes back as a task completed on the main context. The work must not touch app state.
template <typename F>
auto runAside(F work) -> Task<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  Completer<R> completer;
  detail::submitAside([completer, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        post([completer]() mutable { completer.complete(); });
      } else {
        post([completer, result = work()]() mutable { completer.complete(std::move(result)); });
      }
    } catch (...) {
      post([completer, error = std::current_exception()]() mutable { completer.completeError(error); });
    }
  });
  return completer.task();
}

}  // namespace base
