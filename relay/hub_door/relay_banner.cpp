#include "relay/hub_door/relay_banner.h"

namespace relay {

void answerBanner(DoorRequest& request) {
  // Only a plain look (GET or HEAD) is greeted: a request for a service this relay does not offer, or a
  // WebSocket at another path, is told it is not here.
  const auto method = request.head().method();
  const bool look = method == boost::beast::http::verb::get || method == boost::beast::http::verb::head;
  if (request.asksUpgrade() || !look) return request.answer(404);
  request.answer(200, std::string(relayBanner));
}

}  // namespace relay
