#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace doviridaz {

// A time the user may snooze until, with its words.
struct SnoozeChoice {
  std::int64_t at = 0;  // ms since the epoch
  std::string label;

  bool operator==(const SnoozeChoice&) const = default;
};

// The choices offered at a moment (ms since the epoch), in the local time zone: an hour, 3 hours, this
// evening (before 5 PM only), tomorrow 9 AM, next Monday 9 AM. Steps are elapsed time, not calendar steps.
std::vector<SnoozeChoice> snoozeChoices(std::int64_t nowMs);

}  // namespace doviridaz
