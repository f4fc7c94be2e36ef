#include "engine/binary_messenger.h"

#include "base/main_loop.h"

namespace engine {

BinaryMessenger::Pair BinaryMessenger::makePair() {
  Pair pair{std::unique_ptr<BinaryMessenger>(new BinaryMessenger),
            std::unique_ptr<BinaryMessenger>(new BinaryMessenger)};
  pair.host->peer_ = pair.module.get();
  pair.module->peer_ = pair.host.get();
  return pair;
}

BinaryMessenger::~BinaryMessenger() {
  if (peer_) peer_->peer_ = nullptr;
}

void BinaryMessenger::send(const std::string& channel, base::Bytes message, BinaryReply reply) {
  std::weak_ptr<char> alive = alive_;
  // The receiving handler is looked up when the message arrives, not when it is sent.
  base::post([this, alive, channel, message = std::move(message), reply = std::move(reply)]() mutable {
    if (alive.expired()) return;
    if (!peer_) {
      if (reply) reply(std::nullopt);
      return;
    }
    peer_->deliver(channel, std::move(message), std::move(reply));
  });
}

void BinaryMessenger::deliver(const std::string& channel, base::Bytes message, BinaryReply reply) {
  auto once = std::make_shared<bool>(false);
  BinaryReply answer = [once, reply = std::move(reply)](std::optional<base::Bytes> bytes) mutable {
    if (*once) return;  // a second answer to one message is dropped
    *once = true;
    if (reply)
      base::post([reply = std::move(reply), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); });
  };
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) {
    answer(std::nullopt);
    return;
  }
  BinaryHandler handler = it->second;  // the handler may replace itself while it runs
  handler(std::move(message), std::move(answer));
}

void BinaryMessenger::setHandler(const std::string& channel, BinaryHandler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

}  // namespace engine
