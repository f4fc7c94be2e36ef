#include "app/people/me/me_start.h"

#include <memory>

#include "app/net/account/moves.h"
#include "app/net/service/net.h"
#include "app/people/me/me.h"

namespace me {

void startMe(Me& me, net::MeStore& store, net::Net& net) {
  // One link object per carrier the network holds, so that the profile sees the same link until the
  // network replaces its carrier.
  auto link = std::make_shared<std::unique_ptr<HubDirectoryLink>>();
  Me::CarrierOf carrierOf = [&net, link]() -> DirectoryLink* {
    net::HubCarrier* hub = net.hub();
    if (!hub) {
      link->reset();
      return nullptr;
    }
    if (!*link || &(*link)->carrier() != hub) *link = std::make_unique<HubDirectoryLink>(*hub);
    return link->get();
  };
  Me::NetHooks hooks;
  hooks.setMode = [&net](const std::string& mode) { net.setMode(mode); };
  hooks.changes = &net.changes();
  hooks.homeHub = net::Net::homeHub();
  me.takeMove = [](const base::Json& statement) {
    net::Moves::take(statement, statement.is_object() ? base::readString(statement, "o") : std::string());
  };
  me.start(store, std::move(hooks), std::move(carrierOf), [&net](bool on) {
    base::Task<void> wanting = net.want("me", on);
    (void)wanting;
  });
}

}  // namespace me
