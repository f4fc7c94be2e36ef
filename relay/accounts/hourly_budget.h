#pragma once

#include <cstdint>
#include <string>

#include "relay/hub/linked_map.h"

namespace relay {

// How many requests one key (an account, a network id, a place) may make per hour. The table forgets its
// oldest keys beyond `most`, so a flood of fresh keys costs memory only up to that bound.
class HourlyBudget {
 public:
  static constexpr std::int64_t kHourMs = 3'600'000;

  HourlyBudget(std::int64_t perHour, std::size_t most = 100'000) : perHour_(perHour), most_(most) {}

  // Counts one request of key at now; false when the key has used its hour.
  bool take(const std::string& key, std::int64_t now);

 private:
  struct Window {
    std::int64_t start = 0;
    std::int64_t n = 0;
  };
  std::int64_t perHour_;
  std::size_t most_;
  LinkedMap<std::string, Window> windows_;
};

}  // namespace relay
