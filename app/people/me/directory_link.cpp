#include "app/people/me/directory_link.h"

#include "app/net/relay_carrier/hub_carrier.h"

namespace me {

net::CarrierState HubDirectoryLink::state() const {
  return carrier_.state();
}
base::Stream<net::CarrierState>& HubDirectoryLink::stateChanges() {
  return carrier_.stateChanges();
}
base::Stream<base::Json>& HubDirectoryLink::replies() {
  return carrier_.handles();
}
bool HubDirectoryLink::say(const base::Json& request) {
  return carrier_.sayHandles(request);
}
std::string HubDirectoryLink::relayAddress() const {
  return carrier_.url();
}

}  // namespace me
