#pragma once

#include <optional>
#include <string>

#include "app/core/state/notifier.h"

namespace settings {

// What the lock screen's call strip needs of the calls service: a friend's ring or the current call, and
// the three actions that work without unlocking. Until the calls service exists, no strip is shown.
class LockCalls : public core::Notifier {
 public:
  struct Ring {
    std::string caller;  // the caller's shown name
    bool video = false;
  };
  // Only a friend's ring; group and channel rings count as none.
  virtual std::optional<Ring> friendRing() const = 0;
  virtual bool inCall() const = 0;
  virtual void decline() = 0;
  virtual void answer() = 0;
  virtual void leave() = 0;

 protected:
  using core::Notifier::notifyListeners;
};

}  // namespace settings
