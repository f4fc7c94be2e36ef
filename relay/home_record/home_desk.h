#pragma once

// The relay's answers to its clients' "home" (hand in a home record) and "home?" (ask for one's own record
// back), from the home book, with the budgets that keep record checks cheap for the relay.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"
#include "relay/home_record/home_book.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/linked_map.h"

namespace relay {

class HomeDesk {
 public:
  static constexpr std::int64_t kOwnPerHour = 600;
  static constexpr std::size_t kMostSources = 50'000;
  static constexpr int kRelayPerSecond = 20;

  HomeDesk(HomeBook& book, HubClock& clock) : book_(book), clock_(clock) {}

  static bool takes(const base::Json& message);
  // The answer to a client's "home" or "home?"; none for other messages.
  std::optional<base::OrderedJson> said(const std::string& clientId, const base::Json& message);
  // "kept", "held", "busy", "future" or a reading error word.
  std::string takeRecord(const base::Json& value, const std::string& source, bool byOwner,
                         std::int64_t perHour = kOwnPerHour);

 private:
  struct Count {
    std::int64_t start = 0;
    std::int64_t n = 0;
  };
  struct Checks {
    Count hour;
    Count second;
  };
  static bool take(Count& count, std::int64_t now, std::int64_t window, std::int64_t most);

  HomeBook& book_;
  HubClock& clock_;
  LinkedMap<std::string, Checks> checks_;
  Count relayWide_;
};

}  // namespace relay
