#pragma once

#include <list>

#include "relay/hub/hub.h"

namespace relay {

// Per-socket state from attach until the socket's end.
struct Hub::Conn {
  std::shared_ptr<HubSocket> socket;
  std::string from;
  bool own = false;
  base::Bytes challenge;
  std::string challengeHex;
  HubClock::TimerId helloTimer = 0;
  HubClock::TimerId refusalTimer = 0;
  bool counted = false;
  // Not signed in yet (nor a relay link): limited per place, and the first to go when the hub is full.
  bool waiting = false;
  std::list<Conn*>::iterator waitingAt;
  bool settled = false;  // refused or peeked: later messages are ignored
  EndPtr end;
  std::shared_ptr<HubFedLink> link;
  bool left = false;
};

}  // namespace relay
