#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// One of the maker's relays. The table is a deployment value (empty unless the build names one); the
// first relay is the main one, whose hub address is the built-in default relay.
struct OfficialRelay {
  std::string code;
  std::string city;
  double lon = 0;
  double lat = 0;
  std::string country;
  std::string hub;  // the hub address, "wss://host/hub" in a deployment

  std::string host() const;     // host, and ":" port when the hub address writes one
  std::string meshUrl() const;  // "https://" (or "http://" for a ws hub), the host, "/mesh"
  bool operator==(const OfficialRelay& other) const { return code == other.code; }
};

using OfficialTable = std::vector<OfficialRelay>;

// The deployment's table, read once from the build's setting.
const OfficialTable& officialTable();
// Reads a table from its JSON text: a list of {"code","city","lon","lat","country","hub"}; entries that do
// not read are skipped.
OfficialTable officialTableFrom(const std::string& text);

// Whether an address is at a relay of the table: its host (and its port, where the table writes one)
// names that relay; the first relay also answers to the maker's site hosts.
bool isAt(const OfficialRelay& relay, const std::string& address, const OfficialTable& table,
          const std::vector<std::string>& siteHosts);
std::optional<OfficialRelay> officialRelayAt(const std::string& address, const OfficialTable& table,
                                             const std::vector<std::string>& siteHosts);
std::optional<OfficialRelay> officialRelayAt(const std::string& address);
std::string sharedHubFor(const std::string& address);
std::string roomsKeptAt(const std::string& address, const std::optional<std::string>& rooms);

struct RelayLinkStatus {
  std::optional<int> ms;
  bool up = false;
};

// The last probe of one official relay.
struct RelayStatus {
  bool up = false;
  std::optional<int> ms;
  std::map<std::string, RelayLinkStatus> links;
};

struct MeshAnswer {
  std::optional<base::Json> mesh;
  int ms = 0;
};

// The status of every official relay: round-trip times and the links each reports, probed at once, and
// every 20 s while someone watches.
class OfficialRelays {
 public:
  using Ask = std::function<base::Task<std::optional<MeshAnswer>>(const OfficialRelay&)>;

  explicit OfficialRelays(OfficialTable table = officialTable(), Ask ask = {},
                          std::vector<std::string> siteHosts = {},
                          base::Clock& clock = base::Clock::current());
  static OfficialRelays& instance();

  base::Task<void> refresh();
  std::optional<RelayStatus> statusOf(const OfficialRelay& relay) const;
  bool asked() const { return !statuses_.empty(); }
  const OfficialTable& table() const { return table_; }
  std::map<std::string, RelayLinkStatus> linksFrom(const std::optional<base::Json>& mesh) const;
  static std::optional<base::Json> meshFrom(const std::string& text);
  base::Stream<int>& changes() { return changes_; }
  void addListener();
  void removeListener();

  static constexpr base::Millis askLimit{8'000};
  static constexpr base::Millis period{20'000};

 private:
  OfficialTable table_;
  Ask ask_;
  std::vector<std::string> siteHosts_;
  base::Clock& clock_;
  std::map<std::string, RelayStatus> statuses_;
  int listeners_ = 0;
  base::Timer timer_;
  bool running_ = false;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

// Four GETs of the relay's mesh report on one connection: the least time to the answer's head, and the
// body of the last 200 answer. None when any request fails.
base::Task<std::optional<MeshAnswer>> askRelay(OfficialRelay relay);

// The official relay clearly faster than the one at `address`, or none.
std::optional<OfficialRelay> fasterRelay(
    const std::string& address,
    const std::function<std::optional<RelayStatus>(const OfficialRelay&)>& statusOf,
    const OfficialTable& table, const std::vector<std::string>& siteHosts = {});

}  // namespace net
