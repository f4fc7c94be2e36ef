#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/homes/home_record.h"
#include "app/net/homes/whois_at.h"
#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/relays/official_relays.h"
#include "app/net/sealing/net_signer.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// Who holds a name on a relay, as the homes service found out.
struct FoundOnRelay {
  std::string id;
  std::string key;
  std::optional<HomeRecord> home;
  bool here = false;
  bool talks = false;
};

class HomeError : public std::runtime_error {
 public:
  explicit HomeError(const std::string& sentence) : std::runtime_error(sentence) {}
};

// Where accounts live: keeps this account's home record current for the relay in use and tells the relay,
// keeps other accounts' records to offer the relay when it must pass a packet on, moves this account's home,
// and asks relays who holds a name.
class Homes {
 public:
  using Read = std::function<std::string(const std::string& key)>;
  using Keep = std::function<void(const std::string& key, const std::string& value)>;
  using AskAt = std::function<base::Task<std::optional<WhoisAnswer>>(std::string hub, std::string name)>;

  // `siteHosts` are the maker's own host names; `askAt` asks another relay directly (whoisAt when empty).
  Homes(Read read, std::shared_ptr<NetSigner> signer, Keep keep, std::vector<std::string> siteHosts = {},
        OfficialTable table = officialTable(), AskAt askAt = {}, base::Clock& clock = base::Clock::current());
  ~Homes();
  Homes(const Homes&) = delete;
  Homes& operator=(const Homes&) = delete;

  void attach(HubCarrier& carrier);
  void detach();
  base::Task<void> ensure();
  base::Task<void> moveTo(std::string address);
  void give(const base::Json& record);
  std::optional<base::Json> forget(const std::string& accountId);
  void dispose();

  const std::optional<HomeRecord>& record() const { return record_; }
  const std::optional<std::string>& problem() const { return problem_; }
  const std::vector<std::pair<std::string, base::Json>>& kept() const { return kept_; }
  std::uint32_t count() const;
  std::optional<std::string> here() const;
  static std::optional<std::string> addressOf(const std::optional<HubRelay>& card, const std::string& hub);
  bool namesHere(const std::vector<std::string>& addresses) const;
  bool livesHere(const HomeRecord& record) const { return namesHere(record.addresses()); }
  bool isHere(const std::string& host) const;
  bool onOfficial() const;
  bool sameNetwork(const std::vector<std::string>& addresses) const;
  bool sameNetworkHost(const std::string& host) const;
  std::optional<std::string> directoryHost() const;
  base::Task<std::optional<FoundOnRelay>> whois(std::string name, std::string host, bool dial = true);

  // Run after a move; people set it to tell friends the new record.
  std::function<base::Task<void>()> beforeLeaving;
  // One event per change of the own record or the problem text.
  base::Stream<int>& changes() { return changes_; }

  // The carrier's hooks, public for the carrier and for tests.
  std::vector<base::Json> first() const;
  void keptHere(const std::string& accountId);
  void noHome();
  void heard(const base::Json& message);

  static constexpr std::int64_t renewAfterMs = 864'000'000;
  static constexpr std::int64_t movingMs = 60'000;
  static constexpr std::int64_t offerEveryMs = 60'000;
  static constexpr int mostBusy = 5;

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  bool up() const;
  std::uint32_t next() const;
  base::Task<void> queue(std::function<base::Task<void>()> work);
  base::Task<void> ensureNow();
  base::Task<std::optional<HomeRecord>> make(std::string address);
  base::Task<void> moveNow(std::string address);
  void heardOwn(const base::Json& message);
  bool elsewhere(const base::Json& record) const;
  bool ownRelayByAlias() const;
  bool ownHost(const std::string& address) const;
  void send(const base::Json& record);
  void tell() { changes_.add(0); }
  base::Task<std::optional<base::Json>> askOwn(HubCarrier& carrier, std::string name, std::string host);

  Read read_;
  std::shared_ptr<NetSigner> signer_;
  Keep keep_;
  std::vector<std::string> siteHosts_;
  OfficialTable table_;
  AskAt askAt_;
  base::Clock& clock_;

  std::optional<HomeRecord> record_;
  std::optional<std::string> problem_;
  std::vector<std::pair<std::string, base::Json>> kept_;  // in the order first kept
  HubCarrier* carrier_ = nullptr;
  base::Subscription heardSub_, stateSub_;
  std::map<std::string, int> busy_;
  std::vector<base::Timer> retries_;
  std::map<std::string, std::int64_t> offered_;
  std::optional<std::string> movingTo_;
  std::int64_t movingSince_ = 0;
  std::shared_ptr<base::Completer<base::Json>> answer_;
  std::optional<std::int64_t> lastNoHome_;
  std::optional<base::Task<void>> tail_;
  bool disposed_ = false;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
