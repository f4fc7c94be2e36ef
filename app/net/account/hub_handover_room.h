#pragma once

#include <functional>
#include <string>

#include "app/net/relay_carrier/hub_carrier.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// A short-lived room on the relay hub where the two ends of a handover meet.
class HubHandoverRoom {
 public:
  using CarrierOf = std::function<HubCarrier*()>;
  explicit HubHandoverRoom(CarrierOf carrierOf, base::Clock& clock = base::Clock::current())
      : carrierOf_(std::move(carrierOf)), clock_(clock) {}
  ~HubHandoverRoom() { leave(); }

  // Fails with "no relay" or the hub's refusal.
  base::Task<void> join(std::string room, std::string token);
  void leave();
  // Throws std::runtime_error("not in the room") when not joined.
  void say(base::ByteView bytes);
  base::Stream<base::Bytes>& heard() { return heard_; }

  // The network's wish list; "signin" keeps a relay link while a room is open.
  std::function<void(const std::string&, bool)> want;

 private:
  CarrierOf carrierOf_;
  base::Clock& clock_;
  HubCarrier* carrier_ = nullptr;
  std::string room_;
  base::Subscription sub_;
  base::Stream<base::Bytes> heard_;
  bool left_ = false;
};

}  // namespace net
