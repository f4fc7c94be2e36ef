#pragma once

#include <functional>
#include <optional>

#include "app/net/relays/official_relays.h"
#include "base/clock.h"
#include "base/task.h"

namespace net {

class Net;

// Moves the account from one official relay to another that answers clearly faster from here: 8 s after
// start, then every 15 minutes, never while busy (a live call) and only while "net_hub_auto" is on.
// Relays that people run themselves are never chosen and never left.
class AutoRelay {
 public:
  using Busy = std::function<bool()>;

  AutoRelay(Net& net, OfficialRelays& relays, std::vector<std::string> siteHosts = {},
            base::Clock& clock = base::Clock::current());
  static AutoRelay& instance();

  void start(Busy busy = {});
  base::Task<std::optional<OfficialRelay>> look();
  bool on() const;

  static constexpr base::Millis firstLook{8'000};
  static constexpr base::Millis every{900'000};

 private:
  bool mayLook() const;

  Net& net_;
  OfficialRelays& relays_;
  std::vector<std::string> siteHosts_;
  base::Clock& clock_;
  Busy busy_;
  bool started_ = false;
  bool running_ = false;
  base::Timer first_;
  base::Timer periodic_;
  base::Lifetime lifetime_;
};

}  // namespace net
