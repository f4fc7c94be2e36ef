#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/sealing/net_signer.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// How the maker's rewards service pays relays.
struct RewardRules {
  std::int64_t daily = 20;
  std::int64_t perStep = 1;
  std::int64_t step = 10'485'760;
  std::int64_t most = 200;
  double up = 0.9;

  // Defaults for anything that is not an object; a member of the wrong kind throws std::invalid_argument.
  static RewardRules from(const base::Json& value);
};

// One relay earning now.
struct RewardedRelay {
  std::string host;
  bool linked = false;
  std::int64_t probes = 0;
  std::int64_t up = 0;
  std::int64_t bytes = 0;
  std::int64_t paid = 0;

  static std::optional<RewardedRelay> from(const base::Json& value);
};

class RewardsError : public std::runtime_error {
 public:
  explicit RewardsError(const std::string& err) : std::runtime_error(err) {}
};

struct RewardsList {
  std::vector<RewardedRelay> relays;
  RewardRules rules;
};

struct RewardsClaim {
  std::string host;
  std::string relay;
};

struct HttpAnswer {
  base::Bytes body;
  int status = 0;
};

// The client of the maker's rewards service: which relays earn now, and claiming a relay one runs.
class RelayRewards {
 public:
  using Http = std::function<base::Task<HttpAnswer>(std::string method, std::string address,
                                                    std::map<std::string, std::string> headers,
                                                    base::Bytes body, std::size_t most)>;

  // Without `http` every exchange fails, which reads as the service not being reachable.
  RelayRewards(std::string base, Http http = {}, base::Clock& clock = base::Clock::current());

  base::Task<RewardsList> list();
  base::Task<RewardsClaim> claim(std::string hub, NetSigner& signer);

  static constexpr std::size_t most = 262'144;
  static constexpr const char* unreachable =
      "Corvel's relay couldn't be reached. Check your connection and try again.";
  static constexpr const char* notYet = "Corvel's relay doesn't pay for relays yet.";

 private:
  base::Task<base::Json> call(std::string method, std::string address,
                              std::map<std::string, std::string> headers, base::Bytes body);

  std::string base_;
  Http http_;
  base::Clock& clock_;
  std::int64_t lastTime_ = 0;
};

// The rewards service address: the main official relay's host, path "/rewards"; empty without a table.
std::string rewardsBase();

}  // namespace net
