#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace doviridaz {

// A person's presence as one network reports it.
struct InboxPresence {
  std::string network;  // the network's name, "Corvel" for the app's own
  bool online = false;
  bool away = false;
  bool busy = false;
  std::optional<std::int64_t> lastSeen;  // ms since the epoch
  std::optional<std::string> lastSeenText;

  bool operator==(const InboxPresence&) const = default;
  bool active() const { return online || busy || away; }
};

}  // namespace doviridaz
