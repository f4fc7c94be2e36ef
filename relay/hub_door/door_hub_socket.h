#pragma once

#include <memory>

#include "relay/hub/hand_over_queue.h"
#include "relay/hub/hub_socket.h"
#include "relay/ws_door/web_socket.h"

namespace relay {

// A client connection taken by the door, as the hub sees it. Frames handed over in bulk (held packets at
// sign-in) go out only as fast as the wire hold under the WebSocket lets them; text never waits.
class DoorHubSocket : public HubSocket {
 public:
  explicit DoorHubSocket(std::shared_ptr<WebSocket> ws);
  ~DoorHubSocket() override;

  void add(HubMessage message) override;
  void close(std::optional<int> code = std::nullopt, std::string reason = {}) override;
  bool isOpen() const override;
  bool overBudget() const override;
  void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) override;
  void handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                std::function<void()> gone) override;

  const std::shared_ptr<WebSocket>& webSocket() const { return ws_; }

 private:
  std::shared_ptr<WebSocket> ws_;
  std::shared_ptr<HandOverQueue> queue_;
  bool closed_ = false;
};

}  // namespace relay
