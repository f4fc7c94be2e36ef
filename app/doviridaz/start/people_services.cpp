#include "app/doviridaz/start/people_services.h"

#include "app/doviridaz/people/buddies_file.h"
#include "base/failure.h"
#include "base/log.h"

namespace doviridaz {

PeopleServices::PeopleServices(PeopleParts parts) : parts_(std::move(parts)), net_(*parts_.net) {
  if (!parts_.net || !parts_.sms || !parts_.deviceStore)
    throw zelko::Failure("The people services need the network.");
  base::Clock& clock = *parts_.clock;
  devices_ = std::make_unique<FriendDevices>(*parts_.deviceStore, clock);
  kept_ = std::make_unique<KeptTexts>(parts_.folder / "people_kept.json");
  buddies_ = std::make_unique<Buddies>(std::make_shared<BuddiesFile>(parts_.folder / "buddies.json"));
  peoplePort_ = std::make_shared<NetPeoplePort>(net_, *buddies_, parts_.own);
  requests_ = std::make_unique<FriendRequests>(*buddies_, peoplePort_, clock);
  envelopes_ = std::make_unique<PeopleEnvelopes>(*buddies_, *requests_, peoplePort_);
  link_ = std::make_shared<NetPeopleLink>(net_, *buddies_, peoplePort_);

  auto recall = [this](const std::string& key) { return kept_->recall(key); };
  auto remember = [this](const std::string& key, const std::string& value) {
    try {
      kept_->remember(key, value);
    } catch (const std::exception& e) {
      base::log::warning("people", e.what());
    }
  };
  auto store = std::make_shared<Vouches>(recall, remember, clock);
  vouches_ = std::make_unique<VouchExchange>(*buddies_, link_, store, parts_.signer, clock);
  profiles_ = std::make_unique<ProfileExchange>(*buddies_, link_, parts_.profile, vouches_.get(), clock);
  FriendHomes::Hooks hooks;
  hooks.dropVouches = [this](const std::string& id) { vouches_->dropVouches(id); };
  hooks.forgetDevices = [this](const std::string& id) { devices_->forget(id); };
  homes_ = std::make_unique<FriendHomes>(*buddies_, link_, recall, remember, hooks, clock);
  envelopes_->serve(profiles_.get(), homes_.get(), vouches_.get());

  friendsPort_ = std::make_shared<NetFriendsPort>(net_, *parts_.sms, *buddies_);
  friendsPort_->own = parts_.ownDevices;
  friends_ = std::make_unique<Friends>(friendsPort_, clock);
  auto own = parts_.own;
  auto memberOf = [this](const std::string& address) -> std::optional<GroupEntry> {
    const auto person = buddies_->byAddress(address);
    if (!person || person->key.empty()) return std::nullopt;
    return GroupEntry{person->id, person->key, address};
  };
  groupsPort_ = std::make_shared<NetGroupsPort>(parts_.folder / "groups.json", own, memberOf, net_,
                                                *parts_.sms, *friends_);
  groups_ = std::make_unique<Groups>(groupsPort_, clock);
}

PeopleServices::~PeopleServices() {
  if (homesSeen_ && homesSeen_ == net_.homes()) homesSeen_->beforeLeaving = nullptr;
  net_.bundleHeard = nullptr;
  net_.oldDeviceHeard = nullptr;
  net_.ownSettle = nullptr;
}

base::Task<void> PeopleServices::start() {
  co_await base::boundTo(lifetime_);
  // The friends' devices hear every key bundle the network takes, from its start on.
  net_.bundleHeard = [this](const std::string& peer, const std::string& device,
                            const std::optional<std::string>& replaces, bool unnamedOld) {
    if (peer != net_.myId()) devices_->heard(peer, device, replaces, unnamedOld);
  };
  net_.oldDeviceHeard = [this](const std::string& peer) {
    if (peer != net_.myId()) devices_->sawUnnamedOld(peer);
  };
  homes_->setLedger(parts_.moves);
  // The people list is read before the network starts: its peers come from it.
  buddies_->load();
  envelopes_->attach(net_);

  if (parts_.ground && !net_.started()) {
    co_await net_.start(*parts_.ground);
    startedNet_ = true;
  }
  // Without a ground the app's start-up starts the network itself: the people wait for it.
  const base::Millis step{200};
  while (!net_.started())
    co_await base::sleep(step, *parts_.clock);

  net_.ownSettle = [this] { return friends_->ownSettled(); };
  co_await friends_->start(parts_.settings);
  if (!holding_) {
    holding_ = true;
    net_.addHolder([this, alive = std::weak_ptr<void>(lifetime_.token())](const std::string& peer,
                                                                          const std::string& id) {
      return alive.expired() ? std::nullopt : friends_->heldFor(peer, id);
    });
  }
  checkRelay();
  co_await groups_->start();
  if (parts_.watchStrangers) parts_.watchStrangers();

  hearBuddies();
}

// The username watcher, made once; a failure here leaves the usernames unwatched and the rest going on.
void PeopleServices::checkRelay() {
  if (names_ || !parts_.me) return;
  try {
    auto names = std::make_unique<NameWatching>(net_, *parts_.me, *buddies_, *homes_, *parts_.settings);
    names->start();
    names_ = std::move(names);
  } catch (const std::exception& e) {
    base::log::warning("people", std::string("The usernames are not watched: ") + e.what());
  }
}

// The people list and everything that travels with it; then the network is kept watching the friends.
void PeopleServices::hearBuddies() {
  vouches_->start();
  if (parts_.profileChanged)
    profileSub_ =
        parts_.profileChanged->listen([this](const std::string& piece) { profiles_->ownProfileSoon(piece); });
  auto followHomes = [this] {
    net::Homes* now = net_.homes();
    if (now == homesSeen_) return;
    homesSeen_ = now;
    homes_->setRegistry(nullptr);
    registry_.reset();
    if (!now) return;
    const auto own = parts_.own ? parts_.own() : std::nullopt;
    registry_ = std::make_unique<NetHomeRegistry>(*now, own ? own->id : net_.myId().value_or(""));
    homes_->setRegistry(registry_.get());
  };
  followHomes();
  netSub_ = net_.changes().listen([followHomes](int) { followHomes(); });
  envelopes_->startChecks(*parts_.clock);
  people_ = buddies_->listen([this] { buddiesChanged(); });
  buddiesChanged();
}

void PeopleServices::buddiesChanged() {
  const auto own = parts_.own ? parts_.own() : std::nullopt;
  const bool anyone = !buddies_->people()->empty() || (own && own->username && !own->username->empty());
  net_.want("buddies", anyone).whenDone([] {});
  std::vector<std::string> ids;
  for (const auto& person : buddies_->friends())
    if (!homes_->apart(person)) ids.push_back(person.id);
  if (!ids.empty()) net_.watchToo(ids);
}

base::Task<void> PeopleServices::shutdown() {
  co_await base::boundTo(lifetime_);
  people_.cancel();
  profileSub_.cancel();
  netSub_.cancel();
  net_.bundleHeard = nullptr;
  net_.oldDeviceHeard = nullptr;
  net_.ownSettle = nullptr;
  homes_->setRegistry(nullptr);
  registry_.reset();
  if (names_) names_->watch().stop();
  if (homesSeen_ && homesSeen_ == net_.homes()) homesSeen_->beforeLeaving = nullptr;
  homesSeen_ = nullptr;
  if (startedNet_) {
    startedNet_ = false;
    co_await net_.shutdown();
  }
}

}  // namespace doviridaz
