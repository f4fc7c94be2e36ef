#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/net/relays/official_relays.h"
#include "app/net/relays/relay_check.h"
#include "base/clock.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// The last known state of one relay the user added.
struct AddedRelayStatus {
  bool up = false;
  std::optional<std::int64_t> ms;
  bool linked = false;
  std::int64_t checkedAt = 0;
  std::optional<RelayPlace> place;
};

// The user's own list of relays that other people run (at most 20, kept in "net_relays"), each with the
// status of its last check; re-checked every 30 s while someone watches.
class AddedRelays {
 public:
  using Read = std::function<std::string()>;
  using Write = std::function<void(const std::string&)>;
  using Check = std::function<base::Task<RelayCheck>(const std::string&)>;

  AddedRelays(Read read, Write write, Check check, OfficialTable table = officialTable(),
              std::vector<std::string> siteHosts = {}, base::Clock& clock = base::Clock::current());

  // The app's one list, kept in the network service's settings; empty while the service has none.
  static AddedRelays& instance();

  std::vector<std::string> urls() const;
  base::Task<std::optional<std::string>> add(std::string text);
  void remove(const std::string& address);
  base::Task<void> refresh();
  std::vector<std::pair<RelayPlace, std::string>> placed() const;
  const std::map<std::string, AddedRelayStatus>& statuses() const { return statuses_; }
  static std::string hostOf(const std::string& address);
  void addListener();
  void removeListener();
  base::Stream<int>& changes() { return changes_; }

  static constexpr std::size_t most = 20;
  static constexpr base::Millis period{30'000};
  static constexpr const char* ownRelay = "That's one of Corvel's own relays, already listed.";
  static constexpr const char* full = "You can keep 20 relays here. Remove one to add another.";

 private:
  void write(const std::vector<std::string>& list);
  static AddedRelayStatus statusOf(const RelayCheck& check, std::int64_t at,
                                   const std::optional<RelayPlace>& before);

  Read read_;
  Write write_;
  Check check_;
  OfficialTable table_;
  std::vector<std::string> siteHosts_;
  base::Clock& clock_;
  std::map<std::string, AddedRelayStatus> statuses_;
  int listeners_ = 0;
  base::Timer timer_;
  bool running_ = false;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
