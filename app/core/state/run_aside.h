#pragma once

#include <future>
#include <type_traits>
#include <utility>

#include "base/run_aside.h"

namespace core {

namespace detail {
template <typename T>
struct AsideResult {
  using type = T;
  static T settle(T&& value) { return std::move(value); }
};
template <>
struct AsideResult<void> {
  using type = void;
};
// Work that hands back a future is waited for on the worker, never on the UI event loop.
template <typename T>
struct AsideResult<std::future<T>> {
  using type = T;
  static T settle(std::future<T>&& pending) { return pending.get(); }
};
}  // namespace detail

// Runs heavy pure work off the UI event loop and completes with its result, or fails with its error.
// The work is moved into the worker with everything it captured, and only its result comes back, so
// nothing is shared with the event loop while it runs; calls run side by side.
template <typename F>
auto runAside(F work) -> base::Task<typename detail::AsideResult<std::invoke_result_t<F>>::type> {
  using Made = std::invoke_result_t<F>;
  using Out = typename detail::AsideResult<Made>::type;
  return base::runAside([work = std::move(work)]() mutable -> Out {
    if constexpr (std::is_void_v<Made>) {
      work();
    } else {
      return detail::AsideResult<Made>::settle(work());
    }
  });
}

}  // namespace core
