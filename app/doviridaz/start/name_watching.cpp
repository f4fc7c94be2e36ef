#include "app/doviridaz/start/name_watching.h"

#include <algorithm>

#include "app/doviridaz/friends/friends_port.h"
#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/friend_homes.h"
#include "app/net/homes/home_record.h"
#include "app/net/service/net.h"
#include "app/people/me/lookup_budget.h"
#include "app/people/me/me.h"

namespace doviridaz {
namespace {

base::Task<std::optional<net::NameHolder>> lookUp(me::Me* profile, std::string name) {
  const auto found = co_await profile->whois(std::move(name));
  if (!found) co_return std::nullopt;
  co_return net::NameHolder{found->id, found->key};
}

// Every way the switchboard knows, and only to a peer whose key is known.
base::Task<void> sendEveryWay(net::Net* net, std::string friendId, net::Envelope envelope) {
  net::Switchboard* board = net->switchboard();
  const auto peer = net->byId(friendId);
  if (!board || !peer || !peer->key) co_return;
  co_await board->sendEveryWay(*peer, std::move(envelope));
}

}  // namespace

std::pair<int, int> lookupShare(const std::string& device, std::vector<std::string> ids) {
  ids.push_back(device);
  std::erase(ids, std::string());
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const auto at = std::find(ids.begin(), ids.end(), device);
  if (device.empty() || at == ids.end()) return {0, 1};
  return {static_cast<int>(at - ids.begin()), static_cast<int>(ids.size())};
}

// The watch asks the app's shared budget, which works out this device's share itself.
class NameWatching::Budget : public net::LookupBudget {
 public:
  bool may(int, int) override { return me::LookupBudget::instance().may(true); }
  std::int64_t nextFree(int, int) override { return me::LookupBudget::instance().nextFree(true); }
  void took(int, int) override { me::LookupBudget::instance().took(); }
  void refused() override { me::LookupBudget::instance().refused(); }
};

NameWatching::NameWatching(net::Net& net, me::Me& profile, Buddies& buddies, FriendHomes& homes,
                           FriendsSettings& settings)
    : net_(net),
      me_(profile),
      buddies_(buddies),
      homes_(homes),
      settings_(settings),
      budget_(std::make_unique<Budget>()) {
  me::LookupBudget::instance().devicesOf = [this]() -> std::optional<std::pair<int, int>> { return share(); };

  net::NameWatch::Hooks hooks;
  hooks.friends = [this] {
    std::vector<net::WatchedName> watched;
    for (const auto& person : buddies_.friends()) {
      if (net::splitUsername(person.username).second || homes_.elsewhere(person)) continue;
      watched.push_back({person.username, person.id});
    }
    return watched;
  };
  hooks.heldName = [this] { return me_.heldName(); };
  hooks.nameKeyOf = [](const std::string& name) { return me::Me::nameKeyOf(name); };
  hooks.budget = budget_.get();
  hooks.ownId = [this] { return net_.myId(); };
  hooks.read = [this](const std::string& key) { return settings_.choice(key, ""); };
  hooks.relayNow = [this] { return net_.hubUrl(); };
  hooks.share = [this] { return share(); };
  hooks.send = [this](std::string friendId, net::Envelope envelope) {
    return sendEveryWay(&net_, std::move(friendId), std::move(envelope));
  };
  hooks.username = [this] { return me_.username(); };
  hooks.whois = [this](std::string name) { return lookUp(&me_, std::move(name)); };
  hooks.keep = [this](const std::string& key, const std::string& value) { settings_.keep(key, value); };
  watch_ = std::make_unique<net::NameWatch>(std::move(hooks));
  // The one watcher of the process: its notices are the app's.
  watch_->makeShared();
}

NameWatching::~NameWatching() {
  me::LookupBudget::instance().devicesOf = nullptr;
}

// The account's other devices are not known to the network's forward secrecy from here: this device counts
// alone until they are.
std::pair<int, int> NameWatching::share() const {
  return lookupShare(net_.deviceId().value_or(""), {});
}

void NameWatching::start() {
  username_ = me_.username();
  meSub_ = me_.ownChanged().listen([this](const std::string&) {
    const auto now = me_.username();
    if (now == username_) return;
    username_ = now;
    if (!now || now->empty())
      watch_->usernameChanged();
    else
      watch_->claimed(*now);
  });
  net_.addReceiver([this, alive = std::weak_ptr<void>(lifetime_.token())](const net::Received& received) {
    if (alive.expired() || received.envelope.kind() != "name") return;
    watch_->heard(received.peer.id, received.envelope);
  });
  netSub_ = net_.changes().listen([this](int) { followCarrier(); });
  buddiesSub_ = buddies_.listen([this] { watch_->friendsChanged(); });
  watch_->start();
  followCarrier();
}

void NameWatching::followCarrier() {
  net::HubCarrier* now = net_.hub();
  if (now != carrier_) {
    carrierSub_.cancel();
    carrier_ = now;
    up_ = false;
    if (carrier_)
      carrierSub_ = carrier_->stateChanges().listen([this](const net::CarrierState&) { carrierState(); });
  }
  carrierState();
}

void NameWatching::carrierState() {
  const bool up = carrier_ && carrier_->state() == net::CarrierState::up;
  if (up && !up_) watch_->signedIn();
  up_ = up;
}

}  // namespace doviridaz
