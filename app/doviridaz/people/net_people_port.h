#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/facade/sms.h"
#include "app/doviridaz/friends/friend_requests_port.h"
#include "app/doviridaz/people/buddies.h"
#include "app/net/service/net.h"

namespace doviridaz {

// Friend requests over the app's network: usernames looked up in the relay's directory, people envelopes
// through the relay carrier only, and the network asked to read its peers again whenever the people change
// (a new friend's key is what lets sealed envelopes through).
class NetPeoplePort : public FriendRequestsPort {
 public:
  // `own` gives this account (id, base64 key, username) once it is known; none before that.
  NetPeoplePort(net::Net& net, Buddies& buddies, std::function<std::optional<OwnAccount>()> own);

  base::Task<std::optional<FoundAccount>> whois(std::string name) override;
  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body, bool sealed) override;
  std::optional<OwnAccount> me() const override { return own_ ? own_() : std::nullopt; }
  base::OrderedJson profile() const override;
  // The relay keeps its own hourly budget of lookups and says when it is spent.
  bool takeLookup() override { return true; }
  net::Homes* homes() override { return net_.homes(); }
  // On a desktop whose people live on the linked phone, the facade whose "buddies" call reaches it.
  void useOwner(core::Sms& facade) { owner_ = &facade; }
  base::Task<base::Json> owner(base::Json what) override;

  static constexpr base::Millis whoisWait{10'000};

 private:
  net::Net& net_;
  std::function<std::optional<OwnAccount>()> own_;
  core::Sms* owner_ = nullptr;
  core::Notifier::Listening people_;
};

}  // namespace doviridaz
