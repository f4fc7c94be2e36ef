#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/net/relays/relay_check.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// A relay granted to one of the user's circles, and where it last said it stands.
struct CircleRelayPlace {
  std::string name;
  std::string circle;
  RelayPlace place;
  bool up = false;
  std::optional<std::int64_t> ms;
  std::int64_t checkedAt = 0;
};

struct GrantedRelay {
  std::string addr;
  std::string circle;
  std::string name;
};

// Where the relays granted to the user's circles stand, for the relay map beside the official relays;
// refreshed every 60 s while someone watches.
class CircleRelayPlaces {
 public:
  using Check = std::function<base::Task<RelayCheck>(const std::string&)>;
  // The relays the joined circles accepted, circle by circle in order, each circle's in its order.
  using Granted = std::function<std::vector<GrantedRelay>()>;

  CircleRelayPlaces(Check check, Granted granted, base::Clock& clock = base::Clock::current());
  static CircleRelayPlaces& instance();

  std::vector<GrantedRelay> granted() const;
  base::Task<void> refresh();
  std::vector<CircleRelayPlace> placed() const;
  void addListener();
  void removeListener();
  base::Stream<int>& changes() { return changes_; }

  static constexpr base::Millis period{60'000};

 private:
  Check check_;
  Granted granted_;
  base::Clock& clock_;
  base::LinkedMap<std::string, CircleRelayPlace> places_;
  int listeners_ = 0;
  bool running_ = false;
  base::Timer timer_;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
