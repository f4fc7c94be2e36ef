#include "relay/hub_door/hub_door.h"

#include "relay/hub_door/door_hub_socket.h"

namespace relay {

void acceptAtHub(Hub& hub, const std::shared_ptr<DoorRequest>& request, WireBudget* budget) {
  std::string from = Hub::placeOf(request->remoteAddress());
  if (!hub.acceptsMore(from)) {
    request->answer(503);
    return;
  }
  hub.upgradeBegun(from);
  upgradeGuarded(request, budget, [&hub, from](std::shared_ptr<WebSocket> ws) {
    hub.upgradeEnded(from);
    if (!ws) return;
    ws->setPingInterval(std::chrono::seconds(30));
    hub.attach(std::make_shared<DoorHubSocket>(std::move(ws)), from);
  });
}

}  // namespace relay
