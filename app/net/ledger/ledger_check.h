#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/ledger/direct_lines.h"
#include "app/net/ledger/ledger.h"
#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/switchboard/switchboard.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// Compares delivery ledgers with friends' devices over proved direct lines, where no relay sees or changes
// what is said: books what never arrived and asks for it again, matches what did, and charges the relay
// both sides use only with what the direct line proves.
class LedgerCheck {
 public:
  using RelayOf = std::function<HubCarrier*()>;
  using Holder =
      std::function<std::optional<Envelope>(const std::string& friendId, const std::string& envelopeId)>;

  // What a friend's summary says of its session with the relay.
  struct Session {
    bool up = false;
    std::int64_t start = 0;
    std::int64_t heard = 0;
  };
  // What this device sees of the same relay when a summary comes.
  struct Seen {
    bool up = false;
    bool watching = false;
    bool present = false;
    std::int64_t upAt = 0;
  };

  // `relayOf` gives the relay carrier in use now; `siteHosts` are the maker's own hosts, one relay by many
  // names.
  LedgerCheck(Switchboard& switchboard, Ledger& ledger, DirectLines& direct, PeerBook& peers,
              std::string ownId, RelayOf relayOf, std::vector<std::string> siteHosts = {},
              base::Clock& clock = base::Clock::current());
  ~LedgerCheck();
  LedgerCheck(const LedgerCheck&) = delete;
  LedgerCheck& operator=(const LedgerCheck&) = delete;

  void start();
  base::Task<void> stop();
  bool running() const { return running_; }
  bool canCheckNow() const;
  base::Task<int> checkNow();
  std::int64_t nowMs() const { return clock_.epochMs(); }
  // The relay carrier in use changed.
  void routesChanged();
  // One event when a manual check starts and after each friend's summary taken.
  base::Stream<int>& changes() { return changes_; }

  std::vector<Holder> holders;

  // The judgement of one envelope the friend sent that never arrived.
  static std::string kindOf(const Ledger& ledger, const std::string& friendId, std::int64_t at,
                            const std::string& said, const std::optional<std::string>& relayAddress,
                            bool same);
  // Whether a friend's summary shows the relay calling a connected friend gone.
  static bool goneSign(const Session& theirs, std::int64_t to, std::int64_t offset, const Seen& mine,
                       std::int64_t now);
  static bool sameRelay(const std::string& a, const std::string& b,
                        const std::vector<std::string>& siteHosts);
  static bool goodId(const base::OrderedJson& value);

  static constexpr std::int64_t tellEveryMs = 600'000;
  static constexpr base::Millis compareEvery{900'000};
  static constexpr std::int64_t hourMs = 3'600'000;
  static constexpr std::size_t mostSummaries = 12;
  static constexpr std::size_t mostRequests = 6;
  static constexpr std::size_t mostResends = 200;
  static constexpr std::size_t mostWanted = 64;
  static constexpr std::size_t mostItems = 500;
  static constexpr std::int64_t mostClockDifference = 86'400'000;
  static constexpr std::int64_t underWayMs = 120'000;
  static constexpr std::int64_t goneEveryMs = 21'600'000;
  static constexpr std::size_t friendsPerRound = 5;
  static constexpr std::size_t friendsPerCheck = 12;
  static constexpr std::int64_t checkEveryMs = 60'000;
  static constexpr std::int64_t meetWithinMs = 5'000;

 private:
  void follow(HubCarrier* carrier);
  void noteRelay();
  void linksChanged();
  void compare(const std::string& friendId, const std::string& node);
  std::vector<std::string> here() const;
  void roundSoon();
  base::Task<void> roundNow();
  base::Task<int> dial(std::vector<std::string> friends);
  void received(const Received& r);
  void sum(const Received& r, const std::string& friendId, const std::string& node,
           const base::OrderedJson& body);
  void dif(const Received& r, const std::string& friendId, const base::OrderedJson& body);
  base::Task<void> resend(Peer peer, Arrived arrival, std::vector<Envelope> envelopes);
  bool mayHave(std::map<std::string, std::vector<std::int64_t>>& table, const std::string& friendId,
               std::size_t limit);
  void tell() { changes_.add(0); }
  template <typename T>
  void quietly(base::Task<T> task) {
    task.whenDone([state = task.state()] { state->observed = true; });
  }

  Switchboard& switchboard_;
  Ledger& ledger_;
  DirectLines& direct_;
  PeerBook& peers_;
  std::string ownId_;
  RelayOf relayOf_;
  std::vector<std::string> siteHosts_;
  base::Clock& clock_;

  std::set<std::string> linkKeys_;
  std::map<std::string, base::Timer> linkTimers_;
  std::map<std::string, std::int64_t> toldAt_;
  std::map<std::string, std::int64_t> takenAt_;
  std::map<std::string, std::vector<std::int64_t>> sumTimes_, difTimes_, resendTimes_;
  std::map<std::string, std::int64_t> goneAt_;
  std::map<std::string, int> goneSigns_;
  std::int64_t checkedAt_ = 0;
  base::Timer roundTimer_;
  base::Subscription receivedSub_, linksSub_, relayStateSub_;
  HubCarrier* followed_ = nullptr;
  bool running_ = false;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
