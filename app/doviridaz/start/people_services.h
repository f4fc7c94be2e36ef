#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/facade/sms.h"
#include "app/doviridaz/friends/friend_devices.h"
#include "app/doviridaz/friends/friend_requests.h"
#include "app/doviridaz/friends/friends.h"
#include "app/doviridaz/friends/net_friends_port.h"
#include "app/doviridaz/groups/groups.h"
#include "app/doviridaz/groups/net_groups_port.h"
#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/friend_homes.h"
#include "app/doviridaz/people/kept_texts.h"
#include "app/doviridaz/people/net_home_registry.h"
#include "app/doviridaz/people/net_people_link.h"
#include "app/doviridaz/people/net_people_port.h"
#include "app/doviridaz/people/own_profile.h"
#include "app/doviridaz/people/people_envelopes.h"
#include "app/doviridaz/people/profile_exchange.h"
#include "app/doviridaz/start/name_watching.h"
#include "app/doviridaz/vouches/vouch_exchange.h"
#include "app/net/account/move_ledger.h"
#include "app/net/service/net.h"

namespace doviridaz {

// What the people services are made over: the network (started here when a ground is given), the facade,
// the settings, the folder of the people's private files, this account, its own profile and its signing.
struct PeopleParts {
  net::Net* net = nullptr;
  net::NetGround* ground = nullptr;  // starts the network first when it is not running yet
  core::Sms* sms = nullptr;
  FriendsSettings* settings = nullptr;
  net::MeStore* deviceStore = nullptr;  // keeps the friends' devices
  std::filesystem::path folder;
  std::function<std::optional<OwnAccount>()> own;
  std::shared_ptr<OwnProfile> profile = std::make_shared<OwnProfile>();
  // The own profile's changed pieces; none while the profile service is not running.
  base::Stream<std::string>* profileChanged = nullptr;
  net::MoveLedger* moves = nullptr;
  Vouches::Signer signer;
  NetFriendsPort::OwnDevices ownDevices;
  // The own profile the username watcher follows; without it nothing watches the usernames.
  me::Me* me = nullptr;
  // Run once the groups are up; may be left empty.
  std::function<void()> watchStrangers;
  base::Clock* clock = &base::Clock::current();
};

// Everything about people, brought up in a fixed order over the network: the friends' devices, the
// network, friends (with their holder check), groups, then the people list with its envelopes, profiles,
// homes and vouches, and the listener that keeps the network watching the friends.
class PeopleServices {
 public:
  explicit PeopleServices(PeopleParts parts);
  ~PeopleServices();
  PeopleServices(const PeopleServices&) = delete;
  PeopleServices& operator=(const PeopleServices&) = delete;

  // Waits for the network when no ground was given. A failing step stops the steps after it; the failure
  // is thrown.
  base::Task<void> start();
  // Lets go of the network's hooks and, when it started the network, shuts it down.
  base::Task<void> shutdown();

  Buddies& buddies() { return *buddies_; }
  FriendRequests& requests() { return *requests_; }
  PeopleEnvelopes& envelopes() { return *envelopes_; }
  Friends& friends() { return *friends_; }
  Groups& groups() { return *groups_; }
  FriendDevices& friendDevices() { return *devices_; }
  ProfileExchange& profiles() { return *profiles_; }
  FriendHomes& homes() { return *homes_; }
  VouchExchange& vouches() { return *vouches_; }
  NetPeoplePort& peoplePort() { return *peoplePort_; }
  NetFriendsPort& friendsPort() { return *friendsPort_; }
  // None until the network is up, and none without the own profile.
  NameWatching* names() { return names_.get(); }

 private:
  void hearBuddies();
  void buddiesChanged();
  void checkRelay();

  PeopleParts parts_;
  net::Net& net_;
  std::unique_ptr<FriendDevices> devices_;
  std::unique_ptr<KeptTexts> kept_;
  std::unique_ptr<Buddies> buddies_;
  std::shared_ptr<NetPeoplePort> peoplePort_;
  std::unique_ptr<FriendRequests> requests_;
  std::unique_ptr<PeopleEnvelopes> envelopes_;
  std::shared_ptr<NetPeopleLink> link_;
  std::unique_ptr<VouchExchange> vouches_;
  std::unique_ptr<ProfileExchange> profiles_;
  std::unique_ptr<FriendHomes> homes_;
  std::unique_ptr<NetHomeRegistry> registry_;
  std::shared_ptr<NetFriendsPort> friendsPort_;
  std::unique_ptr<Friends> friends_;
  std::shared_ptr<NetGroupsPort> groupsPort_;
  std::unique_ptr<Groups> groups_;
  std::unique_ptr<NameWatching> names_;
  bool startedNet_ = false;
  bool holding_ = false;
  core::Notifier::Listening people_;
  base::Subscription profileSub_;
  base::Subscription groupsSub_;
  base::Subscription routesSub_;
  base::Subscription netSub_;
  net::Homes* homesSeen_ = nullptr;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
