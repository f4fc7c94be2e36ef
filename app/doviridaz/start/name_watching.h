#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/net/names/name_watch.h"
#include "base/stream.h"

namespace net {
class Net;
class HubCarrier;
}  // namespace net
namespace me {
class Me;
}

namespace doviridaz {

class Buddies;
class FriendHomes;
class FriendsSettings;

// This device's share of the account's name lookups: its place among the account's device ids sorted as
// text, and how many there are. Empty ids do not count; a device not among them takes the whole (0, 1).
std::pair<int, int> lookupShare(const std::string& device, std::vector<std::string> ids);

// The username watcher of this process, kept told of the own name, the friends, "name" envelopes and each
// time the relay carrier comes up.
class NameWatching {
 public:
  NameWatching(net::Net& net, me::Me& profile, Buddies& buddies, FriendHomes& homes,
               FriendsSettings& settings);
  ~NameWatching();
  NameWatching(const NameWatching&) = delete;
  NameWatching& operator=(const NameWatching&) = delete;

  void start();
  net::NameWatch& watch() { return *watch_; }

 private:
  class Budget;
  std::pair<int, int> share() const;
  void followCarrier();
  void carrierState();

  net::Net& net_;
  me::Me& me_;
  Buddies& buddies_;
  FriendHomes& homes_;
  FriendsSettings& settings_;
  std::unique_ptr<Budget> budget_;
  std::unique_ptr<net::NameWatch> watch_;
  std::optional<std::string> username_;
  net::HubCarrier* carrier_ = nullptr;
  bool up_ = false;
  base::Subscription meSub_, netSub_, carrierSub_;
  core::Notifier::Listening buddiesSub_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
