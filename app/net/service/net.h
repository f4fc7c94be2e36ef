#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/homes/homes.h"
#include "app/net/ledger/direct_lines.h"
#include "app/net/ledger/ledger.h"
#include "app/net/ledger/ledger_check.h"
#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/service/net_ground.h"
#include "app/net/service/routes_kept.h"
#include "app/net/switchboard/switchboard.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

class AbsentCarrier;
class OwnRoom;
class ForwardSecrecy;
class SecrecyEngine;
class SmsCarrier;

// One line of the network's recent events.
struct NetEvent {
  std::string text;
  std::optional<std::string> via;
  std::int64_t at = 0;
};

struct RelayCheck;

// The answer to switching relays by hand: whether the user declined, and a problem for the user.
struct UseRelay {
  bool declined = false;
  std::optional<std::string> problem;
};

struct RelayDecision {
  std::optional<std::string> pass;
  bool yes = false;
};

// What the relay reports of one account.
struct Presence {
  bool away = false;
  bool busy = false;
  std::optional<std::int64_t> lastSeen;
  bool online = false;
};

struct RouteTest {
  Delivery delivery;
  base::Millis took{0};
};

// The one transport service of the app: it owns the switchboard and every carrier, the forward-secrecy
// engine and the delivery ledger, keeps the known peers, applies the network switches, chooses the relay
// and hands every received envelope to the services that registered for them. Carriers this build does
// not have yet (direct links, the local network, LoRa) are present as absent carriers that say why.
class Net : public PeerBook {
 public:
  using Receiver = std::function<void(const Received&)>;
  using StoreMaker = std::function<std::shared_ptr<FsStore>()>;
  using HubDialer = HubCarrier::Dial;

  static Net& instance();
  explicit Net(base::Clock& clock = base::Clock::current());
  ~Net() override;
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Start and shutdown.
  base::Task<void> start(NetGround& ground);
  base::Task<void> shutdown();
  base::Task<void> refresh();
  bool started() const { return switchboard_ != nullptr; }
  std::string recall(const std::string& key) const;
  void remember(const std::string& key, const std::string& value);
  // A setting screens show, stored with notice to its watchers.
  void setChoice(const std::string& key, const std::string& value) { set(key, value); }

  // State, read by screens and other services.
  Switchboard* switchboard() const { return switchboard_.get(); }
  HubCarrier* hub() const { return hub_.get(); }
  Homes* homes() const { return homes_.get(); }
  Ledger* ledger() const { return ledger_.get(); }
  LedgerCheck* ledgerCheck() const { return ledgerCheck_.get(); }
  std::vector<Carrier*> carriers() const;
  const std::map<std::string, Peer>& peers() const { return peers_; }
  std::vector<Peer> friends() const;
  std::vector<Peer> people() const;
  std::optional<Presence> presenceOfId(const std::string& id) const;
  void watchToo(const std::vector<std::string>& ids);
  std::string loraBoard() const { return choice("lora_host", ""); }
  bool isFriend(const std::string& id) const { return friendIds_.contains(id); }
  std::optional<Peer> byId(const std::string& id) const override;
  const std::optional<std::string>& myId() const { return myId_; }
  // The account's identity as the network signs with it; none before start.
  std::shared_ptr<NetSigner> signer() const { return signer_; }
  const std::optional<std::string>& deviceId() const { return deviceId_; }
  const std::optional<std::string>& startProblem() const { return startProblem_; }
  const std::optional<std::string>& directProblem() const { return directProblem_; }
  const std::deque<NetEvent>& events() const { return events_; }
  std::uint64_t presenceChanges() const { return presenceChanges_; }
  // No data: listeners re-read what they show.
  base::Stream<int>& changes() { return changes_; }

  // Settings and switches.
  bool on() const;
  bool lanOn() const { return false; }
  bool directChosen() const;
  bool directOn() const { return false; }
  bool postQuantum() const { return postQuantumIn(choice("fs_pq", "")); }
  static bool postQuantumIn(const std::string& text) { return text != "off"; }
  base::Task<void> setOn(bool on);
  base::Task<void> setRoute(std::string route, bool on);
  base::Task<void> want(std::string reason, bool on);
  void setPostQuantum(bool on);
  void setPush(std::optional<base::Json> push);
  void setMode(std::string mode);
  base::Task<void> apply();

  // The relay in use.
  static const std::string& homeHub();
  std::string hubUrl() const;
  bool onDefaultHub() const { return hubUrl() == homeHub(); }
  static bool isFormerDefaultHub(const std::string& address);
  static bool isFormerDefaultHubOf(const std::string& address, const std::string& home,
                                   const std::vector<std::string>& siteHosts);
  base::Task<void> setHub(std::string address, std::optional<HubRelay> relay = std::nullopt,
                          std::optional<std::string> pass = std::nullopt);
  base::Task<void> setRelayPass(std::string pass);
  using AskFirst = std::function<base::Task<bool>(const std::string& address)>;
  using Decide =
      std::function<base::Task<RelayDecision>(const std::string& address, const RelayCheck& check)>;
  base::Task<UseRelay> useRelay(std::string address, AskFirst askFirst = {}, Decide decide = {});
  static constexpr const char* asksPass =
      "This relay asks for a pass phrase: whoever runs it can give it to you.";
  void choseRelay() { set("net_hub_auto", "off"); }

  // Receiving, events, tests and sending.
  void addReceiver(Receiver receiver) { receivers_.push_back(std::move(receiver)); }
  base::Task<Delivery> send(Peer peer, Envelope envelope, bool metered = false,
                            std::optional<std::set<std::string>> only = std::nullopt, bool urgent = false);
  base::Task<RouteTest> test(Peer peer, std::optional<std::string> route = std::nullopt);
  void note(const std::string& text, std::optional<std::string> via = std::nullopt);
  static std::string who(const Peer& peer);

  // The account's own devices.
  base::Task<std::optional<Peer>> mine();
  base::Task<Delivery> sendMine(Envelope envelope, std::string mode, bool hubOnly = false, bool relay = true);
  base::Task<void> rereadMine();
  OwnRoom* ownRoom() const { return ownRoom_.get(); }
  std::optional<std::map<std::string, std::int64_t>> siblingPrekeys() const;
  // Set by the friends service: done when it has no own-device work left in progress.
  std::function<base::Task<void>()> ownSettle;

  // Key bundles taken from other accounts' devices, and sightings of their devices without forward secrecy;
  // set before start by whoever keeps the friends' devices.
  std::function<void(const std::string& peerId, const std::string& device,
                     const std::optional<std::string>& replaces, bool unnamedOld)>
      bundleHeard;
  std::function<void(const std::string& peerId)> oldDeviceHeard;
  // Another keeper of sent envelopes, asked when a friend's ledger wants one the switchboard no longer has.
  void addHolder(LedgerCheck::Holder holder);
  static constexpr base::Millis ownHelloEvery{7LL * 24 * 3'600'000};
  static constexpr base::Millis ownHelloAgain{60'000};

  // Route history.
  std::uint64_t routeUseChanges() const { return routeUseChanges_; }
  base::Task<void> forgetRoutesUsed();

  // Factories a deployment or a test replaces.
  StoreMaker ledgerStore;
  StoreMaker routesStore;
  HubDialer hubDialer;
  static constexpr std::size_t maxEvents = 30;
  static constexpr const char* notSetUp = "the routes are not set up";

 private:
  class Keepers;
  class GroundSigner;

  std::string choice(const std::string& key, const std::string& fallback) const;
  void set(const std::string& key, const std::string& value);
  void keep(const std::string& key, const std::string& value);
  void notify();

  base::Task<void> startSteps(bool& built);
  base::Task<bool> restoredHere();
  base::Task<void> readPeers();
  void makeHomes();
  static std::vector<std::string> siteHosts();
  std::unique_ptr<HubCarrier> hubFor(const std::string& address, std::shared_ptr<NetSigner> signer);
  void followHub(HubCarrier& carrier);
  std::optional<std::string> passFor(const std::string& address) const;
  base::Task<void> keepJoinPass(std::string address, std::string pass);
  base::Task<void> readJoinPass();
  void startLedger();
  void ownAgain();
  void ownLetGo();
  base::Task<void> ownSettled();
  base::Task<void> sayHere(OwnRoom* room, bool soon);
  base::Task<Delivery> sendToOwn(Peer peer, Envelope envelope, bool hubOnly, OwnRoom* room, bool relay,
                                 std::string mode);
  base::Task<Delivery> byRoom(OwnRoom* room, Peer peer, Envelope envelope, std::string route);
  void keepRoutes();
  void routesUsedChanged();
  void received(const Received& r);

  base::Clock& clock_;
  NetGround* ground_ = nullptr;
  std::unique_ptr<Keepers> keepers_;
  std::unique_ptr<FsStore> fsSettings_;
  std::unique_ptr<FsStore> fsSecrets_;
  std::unique_ptr<ForwardSecrecy> secrecy_;
  std::unique_ptr<SecrecyEngine> engine_;
  std::shared_ptr<NetSigner> signer_;
  std::unique_ptr<HubCarrier> hub_;
  std::vector<std::unique_ptr<HubCarrier>> retiredHubs_;
  std::unique_ptr<Homes> homes_;
  std::optional<base::Bytes> myKey_;
  std::unique_ptr<OwnRoom> ownRoom_;
  // Rooms let go of stay until shutdown: a send or hello under way may still hold one.
  std::vector<std::unique_ptr<OwnRoom>> retiredRooms_;
  base::Subscription ownStateSub_, ownHeardSub_;
  base::Timer helloTimer_;
  bool helloSoon_ = false;
  OwnRoom* helloGoing_ = nullptr;
  int helloTries_ = 0;
  std::unique_ptr<SmsCarrier> sms_;
  std::vector<std::unique_ptr<AbsentCarrier>> absent_;
  std::unique_ptr<Switchboard> switchboard_;
  std::unique_ptr<Ledger> ledger_;
  // No direct network in this build: the check has no lines to compare over and says so.
  std::unique_ptr<DirectLines> direct_;
  std::unique_ptr<LedgerCheck> ledgerCheck_;
  std::unique_ptr<RoutesKept> routesKept_;
  std::uint64_t routeUseChanges_ = 0;
  std::map<std::string, Peer> peers_;
  std::set<std::string> friendIds_;
  std::optional<std::string> myId_;
  std::optional<std::string> deviceId_;
  std::optional<std::string> startProblem_;
  std::optional<std::string> directProblem_;
  std::deque<NetEvent> events_;
  std::uint64_t presenceChanges_ = 0;
  std::optional<std::pair<std::string, std::string>> joinPass_;  // (pass, url)
  std::optional<base::Json> push_;
  std::string mode_ = "online";
  std::set<std::string> watched_;
  std::set<std::string> wants_;
  std::vector<Receiver> receivers_;
  std::vector<LedgerCheck::Holder> holders_;
  std::vector<base::Subscription> subscriptions_;
  base::Subscription hubPresence_;
  base::Timer fsLoadTimer_;
  bool starting_ = false;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
