#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace relay {

// Short-lived TURN credentials handed to room joiners, made from a secret the hub shares with its TURN
// servers (the usual time-limited REST form). The defaults give none.
struct TurnConfig {
  std::string secret;
  std::vector<std::string> urls;
  std::chrono::seconds lifetime{86400};

  bool inUse() const { return !secret.empty() && !urls.empty(); }
  // {"urls", "username", "credential"} for an id at a moment, or nullopt when not in use.
  std::optional<base::OrderedJson> serverFor(std::string_view id, std::chrono::system_clock::time_point now) const;
};

}  // namespace relay
