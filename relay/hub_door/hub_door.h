#pragma once

#include <memory>

#include "relay/hub/hub.h"
#include "relay/hub/hub_federation.h"
#include "relay/traffic/traffic.h"
#include "relay/ws_door/http_door.h"

namespace relay {

// The hub's accept step for one upgrade request: a full hub, or a place with too many connections that have
// not signed in, answers 503 before any handshake work; otherwise
// the request goes through the guarded door, the WebSocket is pinged every 30 s and attached to the hub
// with the place it came from.
void acceptAtHub(Hub& hub, const std::shared_ptr<DoorRequest>& request, WireBudget* budget);

// The hub's view of the relay's traffic accounting.
class TrafficForHub : public HubTraffic {
 public:
  explicit TrafficForHub(Traffic& traffic) : traffic_(traffic) {}
  bool driveLow() const override { return traffic_.driveLow(); }
  void room(const std::string& roomId, std::int64_t down, std::int64_t up) override {
    traffic_.room(roomId, up, down);
  }
  void history(const std::string& roomId, std::int64_t bytes) override {
    traffic_.kind(TrafficKind::history, bytes);
    traffic_.room(roomId, bytes, 0);
  }

 private:
  Traffic& traffic_;
};

}  // namespace relay
