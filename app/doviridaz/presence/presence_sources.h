#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "app/doviridaz/presence/inbox_presence.h"

namespace doviridaz {

// What presence is asked of: the friends and buddies services, the relay link and the inbox networks. The
// app's sources answer as absent services do (no friend, no id, nothing known) until those services are
// built into it.
class PresenceSources {
 public:
  struct OwnPresence {
    bool online = false;
    bool away = false;
    bool busy = false;
    std::optional<std::int64_t> lastSeen;
  };

  virtual ~PresenceSources() = default;
  // The accepted friend's account id for a username ("@" and the name).
  virtual std::optional<std::string> friendIdByUsername(const std::string& address) const = 0;
  // The peer id of a conversation whose end-to-end state is on.
  virtual std::optional<std::string> friendIdOf(const std::string& address) const = 0;
  // A known person living on another relay network while this device's home relay is federated.
  virtual bool apart(const std::string& id) const = 0;
  virtual std::optional<OwnPresence> netPresenceOfId(const std::string& id) const = 0;
  virtual std::optional<InboxPresence> inboxPresenceOf(const std::string& address) const = 0;
  // Fires when any of the answers above may have changed.
  virtual core::Notifier& changes() = 0;
};

// The app's sources: every service answers as absent for now.
PresenceSources& appPresenceSources();

}  // namespace doviridaz
