#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/task.h"

namespace doviridaz {

// The services a scheduled message can go out through. Services not built into the app answer as absent
// ones do: the friends and groups routes say false, an inbox network or space room that is not there gives
// none or false.
class ScheduledRoutes {
 public:
  virtual ~ScheduledRoutes() = default;
  // With a phone linked every text goes through the phone; without one a single friend is tried first.
  virtual bool phoneLinked() const = 0;
  virtual base::Task<bool> friendText(std::string address, std::string text) = 0;
  virtual base::Task<void> smsText(std::vector<std::string> addresses, std::string text) = 0;
  virtual base::Task<bool> groupText(std::string group, std::string text) = 0;
  // None when there is no such network.
  virtual base::Task<std::optional<bool>> inboxText(std::string network, std::string chat,
                                                    std::string text) = 0;
  // False when the channel or its room is missing or the room refuses.
  virtual base::Task<bool> spaceText(std::string channel, std::string text) = 0;
};

// The app's routes: the platform facade for texts; the friends, groups, inbox and space services are not
// part of this build yet and answer as absent.
ScheduledRoutes& coreScheduledRoutes();

}  // namespace doviridaz
