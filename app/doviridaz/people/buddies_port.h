#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace doviridaz {

// What the people store needs from outside: where its list is kept, whether this device only mirrors a
// phone's list, and the services (home registry, picture store, relay link) it hands things to. The
// defaults answer as when those services are absent: nothing given, nothing forgotten, no reason known.
class BuddiesPort {
 public:
  virtual ~BuddiesPort() = default;

  // Keeps the list's JSON text; throws zelko::Failure when it cannot be kept.
  virtual void keep(const std::string& json) = 0;
  // The text kept last; none when nothing was ever kept.
  virtual std::optional<std::string> kept() = 0;

  // A desktop linked to a phone keeps no list of its own; asked afresh each time.
  virtual bool remote() const { return false; }
  // The relay link's last refusal for a person's id.
  virtual std::optional<std::string> refusedWhy(const std::string& /*id*/) const { return std::nullopt; }
  // The network's home registry; does nothing when there is none.
  virtual void giveHome(const base::OrderedJson& /*home*/) {}
  virtual void forgetHome(const std::string& /*id*/) {}
  // The profile-picture store.
  virtual void keepPicture(const std::string& /*id*/, const std::string& /*picture*/) {}
};

}  // namespace doviridaz
