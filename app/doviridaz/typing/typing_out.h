#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "base/clock.h"

namespace doviridaz {

// Turns the changes of the user's draft in one open conversation into typing reports: "typing" at most every
// 3 seconds while the draft has text, one "stopped" when it empties or the composer closes.
class TypingOut {
 public:
  explicit TypingOut(std::function<void(bool on)> send, base::Clock& clock = base::Clock::current())
      : send_(std::move(send)), clock_(&clock) {}

  // The draft's whole text after every change.
  void changed(std::string_view draft);
  // When the composer goes away.
  void dispose();

 private:
  std::function<void(bool)> send_;
  base::Clock* clock_;
  bool reported_ = false;
  std::optional<base::Millis> lastSent_;
};

}  // namespace doviridaz
