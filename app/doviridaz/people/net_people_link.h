#pragma once

#include <memory>

#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/people_link.h"
#include "app/net/service/net.h"

namespace doviridaz {

// The people service's way out over the app's network: envelopes to one account go through the friend
// requests' port (relay carrier only), envelopes to the own devices through the network's own room.
class NetPeopleLink : public PeopleLink {
 public:
  NetPeopleLink(net::Net& net, Buddies& buddies, std::shared_ptr<FriendRequestsPort> port);

  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body,
                        bool sealed = true) override;
  base::Task<bool> sendMine(std::string kind, base::OrderedJson body, bool keep) override;
  base::Task<void> askPhone(base::OrderedJson request) override;
  std::optional<OwnAccount> me() const override { return port_->me(); }
  bool remote() const override { return buddies_.remote(); }

 private:
  net::Net& net_;
  Buddies& buddies_;
  std::shared_ptr<FriendRequestsPort> port_;
};

}  // namespace doviridaz
