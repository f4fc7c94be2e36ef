#include "app/net/service/net.h"

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/service/absent_carrier.h"
#include "app/net/service/own_room.h"
#include "app/net/service/sms_carrier.h"
#include "app/net/switchboard/files_fs_store.h"
#include "app/net/switchboard/fs_store.h"
#include "app/net/switchboard/secrecy_engine.h"
#include "base/log.h"
#include "base/text.h"

namespace net {
namespace {

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string::size_type from = 0;
  while (true) {
    const auto at = text.find(by, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

}  // namespace

// The settings and the secret store as forward secrecy's stores see them.
class Net::Keepers : public SettingsKeeper, public SecretKeeper {
 public:
  explicit Keepers(NetGround& ground) : ground_(ground) {}
  std::string choice(const std::string& key, const std::string& fallback) const override {
    return ground_.choice(key, fallback);
  }
  void keep(const std::string& key, const std::string& value) override { ground_.keep(key, value); }
  base::Task<std::optional<std::string>> secretRead(std::string name) override {
    return ground_.secretRead(std::move(name));
  }
  base::Task<void> secretKeep(std::string name, std::string value) override {
    return ground_.secretKeep(std::move(name), std::move(value));
  }

 private:
  NetGround& ground_;
};

// Signs with the account's network identity through the facade.
class Net::GroundSigner : public NetSigner {
 public:
  GroundSigner(NetGround& ground, GroundIdentity identity)
      : ground_(ground), identity_(std::move(identity)) {}
  std::string id() const override { return identity_.id; }
  base::Bytes publicKey() const override { return identity_.key; }
  base::Task<base::Bytes> sign(base::Bytes message) override { return ground_.sign(std::move(message)); }

 private:
  NetGround& ground_;
  GroundIdentity identity_;
};

Net& Net::instance() {
  static Net* shared = new Net();
  return *shared;
}

Net::Net(base::Clock& clock)
    : ledgerStore([] { return std::make_shared<FilesFsStore>(ledgerFiles()); }), clock_(clock) {}

Net::~Net() = default;

std::string Net::choice(const std::string& key, const std::string& fallback) const {
  return ground_ ? ground_->choice(key, fallback) : fallback;
}

void Net::set(const std::string& key, const std::string& value) {
  if (ground_) ground_->set(key, value);
}

void Net::keep(const std::string& key, const std::string& value) {
  if (ground_) ground_->keep(key, value);
}

std::string Net::recall(const std::string& key) const {
  return choice(key, "");
}

void Net::remember(const std::string& key, const std::string& value) {
  keep(key, value);
}

void Net::notify() {
  changes_.add(0);
}

std::vector<Carrier*> Net::carriers() const {
  return switchboard_ ? switchboard_->carriers() : std::vector<Carrier*>{};
}

std::optional<Peer> Net::byId(const std::string& id) const {
  if (myId_ && id == *myId_) {
    if (!myKey_) return std::nullopt;
    return Peer{*myId_, *myKey_, std::nullopt, std::nullopt};
  }
  auto it = peers_.find(id);
  if (it == peers_.end()) return std::nullopt;
  return it->second;
}

std::vector<Peer> Net::friends() const {
  std::vector<Peer> out;
  for (const auto& [id, peer] : peers_)
    if (friendIds_.contains(id)) out.push_back(peer);
  return out;
}

std::vector<Peer> Net::people() const {
  std::vector<Peer> out;
  for (const auto& [id, peer] : peers_)
    out.push_back(peer);
  return out;
}

std::optional<Presence> Net::presenceOfId(const std::string& id) const {
  if (!hub_) return std::nullopt;
  const bool present = hub_->here().contains(id);
  const auto seen = hub_->lastSeen(id);
  if (!present && !seen) return std::nullopt;
  const bool markedAway = hub_->away().contains(id);
  const bool busy = present && hub_->busy().contains(id);
  Presence p;
  p.online = present && !markedAway;
  p.busy = busy;
  p.away = present && markedAway && !busy;
  if (!p.online) p.lastSeen = seen;
  return p;
}

void Net::watchToo(const std::vector<std::string>& ids) {
  std::vector<std::string> fresh;
  for (const auto& id : ids)
    if (watched_.insert(id).second) fresh.push_back(id);
  if (!fresh.empty() && hub_) hub_->watch(fresh);
}

base::Task<bool> Net::restoredHere() {
  if (choice("p2p_id", "").empty()) co_return false;
  try {
    auto node = co_await ground_->secretRead("p2p_node");
    co_return !node || node->empty();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return false;
  }
}

base::Task<void> Net::start(NetGround& ground) {
  co_await base::boundTo(lifetime_);
  if (ground.pairedElsewhere()) co_return;
  if (switchboard_ || starting_) co_return;
  starting_ = true;
  ground_ = &ground;
  keepers_ = std::make_unique<Keepers>(ground);

  std::string device = choice("hub_device", "");
  if (device.size() == 32 && co_await restoredHere()) {
    set("hub_device_was", device + ":" + std::to_string(clock_.epochMs()));
    set("p2p_id", "");
    set("p2p_card", "");
    set("p2p_told", "");
    device.clear();
  }
  if (device.size() != 32) {
    device = NetCrypto::hex(NetCrypto::randomBytes(16));
    set("hub_device", device);
  }
  deviceId_ = device;
  HubCarrier::currentDeviceId() = device;

  bool built = false;
  try {
    co_await startSteps(built);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    startProblem_ = error.what();
    base::log::warning("net", std::string("start failed: ") + error.what());
  }
  starting_ = false;
  notify();
}

base::Task<void> Net::startSteps(bool& built) {
  co_await base::boundTo(lifetime_);
  const GroundIdentity identity = co_await ground_->identity();
  myId_ = identity.id;
  (void)co_await mine();
  co_await readPeers();
  signer_ = std::make_shared<GroundSigner>(*ground_, identity);
  hub_ = hubFor(hubUrl(), signer_);
  makeHomes();
  sms_ = std::make_unique<SmsCarrier>(*ground_);
  std::vector<Carrier*> list{hub_.get(), sms_.get()};
  if (!choice("lora_host", "").empty()) absent_.push_back(AbsentCarrier::lora());

  fsSettings_ = std::make_unique<ChoiceFsStore>(*keepers_);
  fsSecrets_ = std::make_unique<SecretFsStore>(*keepers_);
  secrecy_ = std::make_unique<ForwardSecrecy>(*deviceId_, *fsSettings_, *fsSecrets_, clock_);
  secrecy_->setPqPreferred(postQuantum());
  secrecy_->setBundleCallback([this, alive = std::weak_ptr<void>(lifetime_.token())](
                                  const std::string& peerId, const FsBundle& bundle, bool unnamedOld) {
    if (!alive.expired() && bundleHeard) bundleHeard(peerId, bundle.device, bundle.replaces, unnamedOld);
  });
  secrecy_->setOldDeviceCallback(
      [this, alive = std::weak_ptr<void>(lifetime_.token())](const std::string& peerId) {
        if (!alive.expired() && oldDeviceHeard) oldDeviceHeard(peerId);
      });
  const auto was = split(choice("hub_device_was", ""), ':');
  if (was.size() == 2 && was[0].size() == 32) {
    try {
      std::size_t used = 0;
      const std::int64_t at = std::stoll(was[1], &used);
      if (used == was[1].size()) secrecy_->setReplaced(was[0], at);
    } catch (...) {
    }
  }
  if (!co_await secrecy_->tryLoad()) {
    fsLoadTimer_ = base::Timer::periodic(
        std::chrono::seconds(30),
        [this] {
          if (!secrecy_ || secrecy_->loaded()) {
            fsLoadTimer_.cancel();
            return;
          }
          secrecy_->tryLoad().whenDone([] {});
        },
        clock_);
  }
  engine_ = std::make_unique<SecrecyEngine>(*secrecy_, *deviceId_);

  // The direct network and the local network are not in this build: their carriers say so.
  directProblem_ = AbsentCarrier::directMissing;
  absent_.push_back(AbsentCarrier::direct());
  absent_.push_back(AbsentCarrier::localNetwork());
  for (auto& a : absent_)
    list.push_back(a.get());

  switchboard_ = std::make_unique<Switchboard>(list, engine_.get(), *myId_, *this, clock_);
  built = true;
  for (const auto& route : split(choice("net_off", ""), ','))
    if (!route.empty() && route != "p2p" && route != "lan") switchboard_->off().insert(route);
  switchboard_->off().insert("p2p");
  for (Carrier* c : list)
    subscriptions_.push_back(c->stateChanges().listen([this](const CarrierState&) { notify(); }));
  subscriptions_.push_back(
      switchboard_->usedChanged().listen([this](const std::uint64_t&) { routesUsedChanged(); }));
  keepRoutes();
  subscriptions_.push_back(switchboard_->received().listen([this](const Received& r) { received(r); }));
  ownAgain();
  startLedger();
  co_await readJoinPass();
  subscriptions_.push_back(ground_->prefsChanged().listen([this](const int&) { refresh().whenDone([] {}); }));
  startProblem_.reset();
  co_await apply();
  try {
    for (auto& text : co_await ground_->textsDrain())
      ground_->texts().add(std::move(text));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

// The ledger books what the relay carries too: with no direct network in this build, it lives as long
// as the switchboard, and its comparisons with friends wait for direct links.
void Net::startLedger() {
  if (!ledgerStore) return;
  ledger_ = std::make_unique<Ledger>(
      *deviceId_, [this](const std::string& id) { return friendIds_.contains(id); }, *myId_, ledgerStore(),
      clock_);
  ledger_->load().whenDone([] {});
  switchboard_->setLedger(ledger_.get());
  subscriptions_.push_back(ledger_->changes().listen([this](const Ledger::Changed&) { notify(); }));
  direct_ = absentDirectLines(AbsentCarrier::directMissing);
  ledgerCheck_ = std::make_unique<LedgerCheck>(
      *switchboard_, *ledger_, *direct_, *this, *myId_, [this] { return hub_.get(); }, siteHosts(), clock_);
  ledgerCheck_->holders = holders_;
  subscriptions_.push_back(ledgerCheck_->changes().listen([this](const int&) { notify(); }));
  ledgerCheck_->start();
}

void Net::addHolder(LedgerCheck::Holder holder) {
  holders_.push_back(holder);
  if (ledgerCheck_) ledgerCheck_->holders.push_back(std::move(holder));
}

void Net::keepRoutes() {
  try {
    if (!routesStore) return;
    routesKept_ = std::make_unique<RoutesKept>(routesStore(), *myId_, clock_);
  } catch (...) {
    routesKept_.reset();
    return;
  }
  Switchboard* board = switchboard_.get();
  RoutesKept* kept = routesKept_.get();
  auto reading = kept->read();
  reading.whenDone([this, board, kept, reading, alive = std::weak_ptr<void>(lifetime_.token())] {
    if (alive.expired() || switchboard_.get() != board || routesKept_.get() != kept || reading.hasError())
      return;
    switchboard_->seedUsed(reading.result());
  });
}

void Net::routesUsedChanged() {
  ++routeUseChanges_;
  if (switchboard_ && routesKept_) {
    Switchboard* board = switchboard_.get();
    routesKept_->changed([board] { return board->used(); });
  }
}

base::Task<void> Net::forgetRoutesUsed() {
  co_await base::boundTo(lifetime_);
  auto kept = std::move(routesKept_);
  if (switchboard_) switchboard_->clearUsed();
  if (kept) {
    co_await kept->wipe();
  } else if (routesStore) {
    co_await RoutesKept::forget(routesStore());
  }
}

base::Task<void> Net::readPeers() {
  co_await base::boundTo(lifetime_);
  std::map<std::string, Peer> fresh;
  for (const auto& p : co_await ground_->peers())
    fresh[p.id] =
        Peer{p.id, p.key, p.address.empty() ? std::nullopt : std::optional<std::string>(p.address), p.name};
  std::set<std::string> friendsNow = friendIds_;
  try {
    std::vector<std::string> ids;
    for (const auto& [id, peer] : fresh)
      ids.push_back(id);
    friendsNow.clear();
    for (const auto& id : co_await ground_->friendsAmong(ids))
      if (fresh.contains(id)) friendsNow.insert(id);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    friendsNow = friendIds_;
  }
  peers_ = std::move(fresh);
  friendIds_ = std::move(friendsNow);
}

base::Task<void> Net::refresh() {
  co_await base::boundTo(lifetime_);
  if (!switchboard_) co_return;
  try {
    co_await readPeers();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  co_await apply();
  notify();
}

base::Task<void> Net::shutdown() {
  // A start still under way ends here: its next steps would read a ground its owner is about to free.
  lifetime_.renew();
  co_await base::boundTo(lifetime_);
  starting_ = false;
  subscriptions_.clear();
  hubPresence_.cancel();
  fsLoadTimer_.cancel();
  auto board = std::move(switchboard_);
  auto check = std::move(ledgerCheck_);
  auto ledger = std::move(ledger_);
  auto hub = std::move(hub_);
  if (auto homes = std::move(homes_)) homes->dispose();
  joinPass_.reset();
  if (check) {
    try {
      co_await check->stop();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    check.reset();
  }
  direct_.reset();
  if (ledger) {
    if (board) board->setLedger(nullptr);
    try {
      co_await ledger->shutdown();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  if (auto room = std::move(ownRoom_)) {
    ownLetGo();
    if (board) {
      board->remove("own");
      board->remove("own-live");
    }
    try {
      co_await room->dispose();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    retiredRooms_.push_back(std::move(room));
  }
  if (board) {
    try {
      co_await board->stop();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    try {
      co_await board->dispose();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  if (auto routes = std::move(routesKept_)) {
    try {
      co_await routes->flush();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    routes->dispose();
  }
  board.reset();
  retiredRooms_.clear();
  hub.reset();
  retiredHubs_.clear();
  sms_.reset();
  absent_.clear();
  engine_.reset();
  if (secrecy_) {
    try {
      co_await secrecy_->flush();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  secrecy_.reset();
  fsSettings_.reset();
  fsSecrets_.reset();
  peers_.clear();
  friendIds_.clear();
  events_.clear();
  myId_.reset();
  myKey_.reset();
  helloGoing_ = nullptr;
  signer_.reset();
  deviceId_.reset();
  directProblem_.reset();
  // The ground belongs to whoever started the network: a stopped network reads nothing of it any more.
  keepers_.reset();
  ground_ = nullptr;
}

}  // namespace net
