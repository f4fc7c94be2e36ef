#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/net/switchboard/carrier.h"
#include "app/net/switchboard/envelope.h"
#include "app/net/switchboard/fs_engine.h"
#include "app/net/switchboard/packet.h"
#include "app/net/switchboard/switchboard_hooks.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// A greeting from someone whose key is not held yet.
struct StrangerGreeting {
  std::optional<std::string> address;
  Envelope envelope;
  std::string from;
  std::string via;
};

// Every envelope leaves and arrives through here: sealing, wrapping, splitting, route choice,
// acknowledgement waits and resends on the way out; parsing, joining, opening, acknowledging and
// de-duplicating on the way in. Lives on the main loop; coroutines it starts end quietly once it is gone.
class Switchboard {
 public:
  struct SendOptions {
    std::optional<Arrived> answering;
    bool linksOnly = false;
    bool metered = false;
    std::optional<std::set<std::string>> only;
    bool sealed = true;
    bool urgent = false;
  };

  Switchboard(std::vector<Carrier*> carriers, FsEngine* secrecy, std::string me, PeerBook& net,
              base::Clock& clock = base::Clock::current(), const Retirements* moves = nullptr);
  ~Switchboard();
  Switchboard(const Switchboard&) = delete;
  Switchboard& operator=(const Switchboard&) = delete;

  // Carriers.
  void add(Carrier* carrier);
  void remove(const std::string& id);
  base::Task<void> start();
  base::Task<void> stop();
  base::Task<void> dispose();
  // Switches a route off; Net switches it back on by taking it out of `off` and re-applying.
  base::Task<void> switchOff(std::string id);
  std::set<std::string>& off() { return off_; }
  std::vector<Carrier*> carriers() const;
  Carrier* carrier(const std::string& id) const;
  std::uint64_t changes() const { return changes_; }

  void setLedger(SendLedger* ledger) { ledger_ = ledger; }
  // For carriers whose split packets are larger than the system's own carriers make.
  void setPartCaps(PartJoiner::Caps caps) { joiner_ = PartJoiner(clock_, caps); }

  // Sending.
  base::Task<Delivery> send(Peer peer, Envelope envelope, SendOptions options);
  base::Task<Delivery> send(Peer peer, Envelope envelope) {
    return send(std::move(peer), std::move(envelope), SendOptions());
  }
  std::vector<Carrier*> routes(const Peer& peer, bool metered = false,
                               const std::optional<std::set<std::string>>& only = std::nullopt) const;
  base::Task<std::vector<Delivery>> sendEveryWay(Peer peer, Envelope envelope);
  base::Task<Delivery> sendOn(Peer peer, Envelope envelope, std::shared_ptr<void> link);

  // Acknowledgements and resends.
  void answeredBy(const std::string& peerId, const std::string& envelopeId);
  std::optional<Envelope> held(const std::string& peerId, const std::string& envelopeId);
  std::size_t unackedCount() const { return unacked_.size(); }

  // Streams.
  base::Stream<Received>& received() { return received_; }
  base::Stream<StrangerGreeting>& strangers() { return strangers_; }
  base::Stream<std::string>& acked() { return acked_; }

  // Route use.
  const base::LinkedMap<std::string, RouteUse>& used() const { return used_; }
  std::uint64_t usedChanges() const { return usedChanges_; }
  // One event per change of the route use, carrying the new count.
  base::Stream<std::uint64_t>& usedChanged() { return usedChanged_; }
  void seedUsed(const base::LinkedMap<std::string, RouteUse>& stored);
  void clearUsed();

  // Whether no arrival is waiting or being taken (for tests and shutdown).
  bool idle() const { return chain_.empty() && !draining_; }

  static constexpr std::size_t maxUnacked = 200;
  static constexpr std::size_t maxSeen = 2000;
  static constexpr std::size_t maxRouteUse = 200;
  static constexpr std::size_t maxQueuedOnLink = 128;
  static constexpr std::size_t maxQueuedOther = 1024;
  static constexpr std::size_t passBudget = 262144;

 private:
  using PeerAndId = std::pair<std::string, std::string>;

  struct Unacked {
    Peer peer;
    Envelope envelope;
    base::Millis since;
    bool metered = false;
    std::optional<std::set<std::string>> only;
    bool onRoutes = false;
    std::set<std::string> ownRoutes;
  };
  struct Registered {
    Carrier* carrier;
    base::Subscription arrivals;
    base::Subscription states;
  };

  std::vector<Carrier*> inOrder() const;
  std::size_t bigRoom() const;
  void bump();
  void use(const std::string& peerId, const std::optional<std::string>& sentBy,
           const std::optional<std::string>& cameBy);
  bool fresh(const std::string& key);
  bool isHidden(const std::string& carrierId) const;

  void remember(const Peer& peer, const Envelope& envelope, bool metered,
                const std::optional<std::set<std::string>>& only);
  void takeAck(const Peer& peer, const std::string& envelopeId);
  void sendAgain(const Peer& peer);
  static bool isCallInvite(const Envelope& e);
  static bool isCallCancel(const Envelope& e);

  std::optional<std::string> byOpenLink(const Peer& peer, std::vector<Carrier*> later,
                                        const std::function<const base::Bytes&(Carrier*)>& packetFor);
  base::Task<bool> raceAck(base::Completer<void> signal, base::Millis wait);
  base::Task<void> pushParts(Carrier* carrier, Peer peer, std::vector<base::Bytes> parts);

  void enter(const Arrived& arrived);
  base::Task<void> drainChain();
  base::Task<void> take(Arrived arrived);
  void maybeOld(const Peer& peer, const Envelope& envelope, const std::string& carrierId);
  void askForKeys(const Peer& peer, const Arrived& arrived);
  void passOn(const Packet& packet, const std::string& carrierId);
  base::Task<void> passAlong(std::vector<Carrier*> candidates, base::Bytes packet, std::string tag,
                             bool again);
  void sendQuietly(Peer peer, Envelope envelope, SendOptions options);

  base::Clock& clock_;
  FsEngine* secrecy_;
  std::string me_;
  PeerBook& net_;
  const Retirements* moves_;
  SendLedger* ledger_ = nullptr;

  std::map<std::string, base::Millis> keysAskedAt_;
  base::LinkedMap<PeerAndId, Unacked, base::PairHash> unacked_;
  std::deque<Arrived> chain_;
  bool draining_ = false;
  std::map<std::string, std::size_t> queued_;
  std::size_t passedBytes_ = 0;
  std::optional<base::Millis> passWindow_;
  std::vector<std::string> order_{"hub", "p2p", "lan", "sms"};
  std::set<std::string> off_;
  base::LinkedMap<std::string, std::shared_ptr<Registered>> carriers_;
  PartJoiner joiner_;
  base::Stream<Received> received_;
  base::Stream<StrangerGreeting> strangers_;
  base::Stream<std::string> acked_;
  base::LinkedMap<std::string, bool> seen_;
  std::map<PeerAndId, base::Completer<void>> waiting_;
  std::uint64_t changes_ = 0;
  base::LinkedMap<std::string, RouteUse> used_;
  std::uint64_t usedChanges_ = 0;
  base::Stream<std::uint64_t> usedChanged_;
  std::set<std::string> passing_;
  bool disposed_ = false;
  base::Lifetime lifetime_;
};

}  // namespace net
