#include "app/desktop/standalone/friends.h"

#include <utility>

namespace desktop {
namespace {

std::shared_ptr<Friends>& slot() {
  static std::shared_ptr<Friends> service;
  return service;
}

}  // namespace

Friends* Friends::instance() {
  return slot().get();
}

void Friends::use(std::shared_ptr<Friends> friends) {
  slot() = std::move(friends);
}

void Friends::noteReadIfRunning(const std::string& address, std::int64_t at) {
  if (Friends* service = instance(); service && service->running()) service->noteRead(address, at);
}

base::Task<bool> Friends::send(std::string address, std::string text) {
  // Held for the whole call, so a service taken away meanwhile still finishes what it began.
  std::shared_ptr<Friends> service = slot();
  if (!service) co_return false;
  co_return co_await service->sendText(std::move(address), std::move(text));
}

}  // namespace desktop
