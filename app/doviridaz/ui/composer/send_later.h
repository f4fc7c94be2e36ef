#pragma once

// The send-later menu behind a composer's Send button: suggested times and, where a time page is given,
// "Pick a time…"; a pick stores the words with `Scheduled` and confirms with a toast. Also the words that
// name a send time wherever one is shown.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/scheduled/scheduled_message.h"
#include "base/clock.h"
#include "engine/ui/component.h"

namespace doviridaz {

class Scheduled;

// A suggested send time: its label and the time in milliseconds since the epoch.
struct ScheduleSuggestion {
  std::string label;
  std::int64_t at = 0;
  bool operator==(const ScheduleSuggestion&) const = default;
};

// "In 1 hour", "This evening" (before 17:00), "Tomorrow morning" and, from Friday to Sunday, "Monday
// morning", in the device's local time.
std::vector<ScheduleSuggestion> scheduleSuggestions(std::int64_t nowMs);
// "Today, 6:00 PM", "Tomorrow, 9:00 AM", "Friday, 9:00 AM" within the week, else "Mar 12, 6:00 PM".
std::string scheduleWhen(std::int64_t atMs, std::int64_t nowMs);

// The local date of `ms` moved on by `days`, at `hour`:`minute` local time (days and hours past their ends
// fold over into the next month or day).
std::int64_t localDayAt(std::int64_t ms, int days, int hour, int minute);
// The local hour (0 to 23), minute and weekday (Sunday 0) of `ms`.
struct LocalParts {
  int hour = 0, minute = 0, weekday = 0, day = 1;
};
LocalParts localParts(std::int64_t ms);

// Asks the user for a send time, starting from `from` when given; `done` hears the time or none.
using PickScheduleTime = std::function<void(engine::ui::BuildContext&, std::optional<std::int64_t> from,
                                            std::function<void(std::optional<std::int64_t>)> done)>;

struct SendMenu {
  std::string text;                      // the composer's words
  std::optional<ScheduleTarget> target;  // none: messages here can't be scheduled
  std::function<void()> onScheduled;     // empties the composer
  std::function<bool()> shown;           // whether the caller is still on screen
  Scheduled* store = nullptr;            // the app's when none
  base::Clock* clock = nullptr;          // the current clock when none
  PickScheduleTime pickTime;             // without it "Pick a time…" is not offered
};

void openSendMenu(engine::ui::BuildContext& context, SendMenu menu);

}  // namespace doviridaz
