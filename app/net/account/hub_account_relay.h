#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "app/net/relay_carrier/hub_carrier.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// The account's requests to its relay: one JSON control message over the relay link, answered on the same
// link. Answers are matched by kind alone, so requests of one kind go strictly one after another.
class HubAccountRelay {
 public:
  // The network's relay carrier, or none. The network fills it; until then there is none.
  using CarrierOf = std::function<HubCarrier*()>;

  explicit HubAccountRelay(CarrierOf carrierOf, base::Clock& clock = base::Clock::current());

  // The answer map; fails with AccountError (AccountUnanswered when no answer came in time).
  base::Task<base::Json> ask(base::Json request);
  // True once the network has a relay carrier; false when it has none after 20 s.
  base::Task<bool> hubMade();
  // The id this device is signed in under on the relay, else the network's own id, else empty.
  std::string hubId() const;

  // The network's wish list ("account" wants it on) and its own id; empty until the network fills them.
  std::function<void(const std::string& reason, bool on)> want;
  std::function<std::string()> ownId;

  static constexpr base::Millis aliveWait{5000};
  static constexpr base::Millis upWait{10000};
  static constexpr base::Millis answerWait{25000};

 private:
  base::Task<base::Json> run(std::string kind, base::Json request);
  base::Task<void> up(HubCarrier& carrier);

  CarrierOf carrierOf_;
  base::Clock& clock_;
  std::map<std::string, base::Task<void>> pending_;
};

}  // namespace net
