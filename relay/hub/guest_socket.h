#pragma once

// The socket of a guest: a client behind a linked relay whose rooms live here. What the hub sends goes
// back over the federation link; what the guest says arrives through federation, not through this socket.

#include "relay/hub/hub_federation.h"
#include "relay/hub/hub_socket.h"

namespace relay {

class GuestSocket : public HubSocket {
 public:
  GuestSocket(HubFederation& federation, std::int64_t link, std::int64_t guest, std::function<void()> onClose)
      : federation_(federation), link_(link), guest_(guest), onClose_(std::move(onClose)) {}

  void add(HubMessage message) override {
    if (!closed_) federation_.roomBackTo(link_, guest_, message);
  }
  void close(std::optional<int> code = std::nullopt, std::string reason = {}) override {
    (void)code, (void)reason;
    if (closed_) return;
    closed_ = true;
    if (onClose_) onClose_();
  }
  bool isOpen() const override { return !closed_ && federation_.guestLinkOpen(link_); }
  void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) override {
    (void)onMessage;
    if (onDone) onDone();
  }

 private:
  HubFederation& federation_;
  std::int64_t link_;
  std::int64_t guest_;
  std::function<void()> onClose_;
  bool closed_ = false;
};

}  // namespace relay
