#include "app/core/facade/layered_calls.h"

#include <utility>

namespace core {

LayeredCalls::LayeredCalls(std::shared_ptr<SmsCalls> below) : below_(std::move(below)) {}

base::Task<Json> LayeredCalls::invokeMethod(std::string method, Json arguments) {
  // The layer below must see the arguments exactly as they came, so the own answer gets a copy.
  std::optional<Json> own = co_await answerOwn(method, arguments);
  if (own) co_return std::move(*own);
  // Held here so a layer removed from the facade meanwhile still reaches the backend it wrapped.
  std::shared_ptr<SmsCalls> below = below_;
  co_return co_await below->invokeMethod(std::move(method), std::move(arguments));
}

}  // namespace core
