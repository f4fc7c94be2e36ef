#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace engine {

// The answer to a message: its bytes, or nullopt when no handler took the message.
using BinaryReply = std::function<void(std::optional<base::Bytes> reply)>;
// A handler must call `reply` exactly once, now or later.
using BinaryHandler = std::function<void(base::Bytes message, BinaryReply reply)>;

// One end of the message link between the host (launcher and plugins) and the application module, both in
// this process. A message sent on one end goes to the handler that the other end set for its channel name,
// so both sides may use the same channel name for their own direction. Delivery and replies are
// asynchronous, on the main context, in sending order.
class BinaryMessenger {
 public:
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;
  ~BinaryMessenger();

  // Two connected ends.
  struct Pair {
    std::unique_ptr<BinaryMessenger> host;
    std::unique_ptr<BinaryMessenger> module;
  };
  static Pair makePair();

  void send(const std::string& channel, base::Bytes message, BinaryReply reply = {});
  // Replaces the handler of messages that arrive on this end; an empty handler removes it.
  void setHandler(const std::string& channel, BinaryHandler handler);
  bool hasHandler(const std::string& channel) const { return handlers_.contains(channel); }

 private:
  BinaryMessenger() = default;
  void deliver(const std::string& channel, base::Bytes message, BinaryReply reply);

  BinaryMessenger* peer_ = nullptr;
  std::map<std::string, BinaryHandler> handlers_;
  // Messages still on their way when an end goes are dropped, not delivered to freed memory.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace engine
