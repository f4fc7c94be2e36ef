#pragma once

#include "app/net/account/me_store.h"

namespace net {
class Net;
}

namespace me {

class Me;

// Starts the profile service over the network service: its relay carrier, its presence mode, and its
// wish for the relay link under the name "me". Identity moves named by lookups go to the account's moves.
void startMe(Me& me, net::MeStore& store, net::Net& net);
// Undoes startMe: stops the profile over its store and the network, and takes back the kept lists' source
// and the greeting's pull it installed. A start again installs them once more, never twice.
void stopMe(Me& me);

}  // namespace me
