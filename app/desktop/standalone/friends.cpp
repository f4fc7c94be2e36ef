#include "app/desktop/standalone/friends.h"

#include <utility>

#include "app/doviridaz/friends/friends.h"

namespace desktop {
namespace {

std::shared_ptr<Friends>& slot() {
  static std::shared_ptr<Friends> service;
  return service;
}

// The app's friends service as the username chats see it.
class ServiceFriends : public Friends {
 public:
  explicit ServiceFriends(std::shared_ptr<doviridaz::Friends> service) : service_(std::move(service)) {}

  bool running() const override { return service_->started(); }
  void noteRead(const std::string& address, std::int64_t at) override { service_->noteRead(address, at); }
  base::Task<bool> sendText(std::string address, std::string text) override {
    std::shared_ptr<doviridaz::Friends> service = service_;
    co_return co_await service->sendText(std::move(address), std::move(text));
  }

 private:
  std::shared_ptr<doviridaz::Friends> service_;
};

}  // namespace

void Friends::useService(std::shared_ptr<doviridaz::Friends> service) {
  use(service ? std::make_shared<ServiceFriends>(std::move(service)) : nullptr);
}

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
