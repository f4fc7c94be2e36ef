#include "relay/hub_door/relay_banner.h"

namespace relay {

void answerBanner(DoorRequest& request) {
  if (request.asksUpgrade()) return request.answer(404);
  request.answer(200, std::string(relayBanner));
}

}  // namespace relay
