#pragma once

#include <string_view>

#include "relay/ws_door/http_door.h"

namespace relay {

// What the relay answers a plain HTTP request that is for none of its services. Apps check a typed relay
// address by looking for the start of this text, so it must not change.
inline constexpr std::string_view relayBanner = "Zelko Doviridaz relay\n";

// The banner with status 200; a WebSocket handshake on a path the relay does not serve gets 404 instead,
// so that a client dialling the wrong path learns it at once.
void answerBanner(DoorRequest& request);

}  // namespace relay
