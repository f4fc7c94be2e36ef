#pragma once

#include <filesystem>

#include "app/core/facade/sms.h"
#include "app/doviridaz/friends/friends.h"
#include "app/doviridaz/groups/groups_file.h"
#include "app/net/service/net.h"

namespace doviridaz {

// Groups over the app's network, the friend service and the facade's conversation feed; the groups
// themselves stay in the private file. Received envelopes are published from the moment the port is made.
class NetGroupsPort : public GroupsFile {
 public:
  NetGroupsPort(std::filesystem::path path, Own own, MemberOf memberOf, net::Net& net, core::Sms& sms,
                Friends& friends);

  base::Stream<GroupReceived>* received() override { return &received_; }
  base::Stream<int>* routesChanged() override { return &routes_; }
  bool knownPeer(const std::string& id) const override;
  base::Task<GroupDelivery> send(std::string peerId, GroupEnvelopeOut envelope) override;
  base::Task<bool> sendDirect(std::string peerId, GroupEnvelopeOut envelope, bool ack) override;
  void wake(const std::string& peerId) override;
  bool internet() const override { return friends_.online(); }
  bool hereNow(const std::string& id) const override;
  std::optional<std::string> addressOf(const std::string& id) const override {
    return friends_.addressOf(id);
  }
  bool isFriend(const std::string& id) const override { return friends_.isFriendId(id); }

  base::Task<void> note(std::string groupId, std::string text) override;
  base::Task<void> storeIn(std::string groupId, std::string from, std::string text, std::int64_t at) override;
  base::Task<std::int64_t> storeOut(std::string groupId, std::string text) override;
  base::Task<void> rowState(std::int64_t row, std::string state) override;

 private:
  static net::Envelope envelopeOf(const GroupEnvelopeOut& out, bool ack);

  net::Net& net_;
  core::Sms& sms_;
  Friends& friends_;
  base::Stream<GroupReceived> received_;
  base::Stream<int> routes_;
  base::Subscription changes_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
