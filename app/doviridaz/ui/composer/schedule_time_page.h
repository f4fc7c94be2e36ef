#pragma once

// The page that picks a send-later time: a day among today and the next seven, the hour and the minutes
// stepped, what that time reads as, and "Schedule" once the time lies ahead.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/clock.h"
#include "engine/ui/component.h"

namespace doviridaz {

class ScheduleTimePage : public engine::ui::StatefulComponent {
 public:
  // `done` hears the time picked, once, as the page pops.
  ScheduleTimePage(std::optional<std::int64_t> from, std::function<void(std::int64_t)> done)
      : from(from), done(std::move(done)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::optional<std::int64_t> from;  // ms since the epoch; the next whole hour when none
  std::function<void(std::int64_t)> done;
  base::Clock* clock = nullptr;  // the current clock when none

  // Where the page starts without `from`: today at the next hour, minute 0 (23:20 gives 00:00 tomorrow).
  static std::int64_t nextWholeHour(std::int64_t nowMs);
  // `day`'s date at `at`'s hour and minute, in local time.
  static std::int64_t onDay(std::int64_t dayMs, std::int64_t atMs);
  // "Today", "Tomorrow", then "Fri 19": the label of the chip `index` days after `nowMs`.
  static std::string dayLabel(std::int64_t nowMs, int index);
  // "3 PM", "12 AM": the hour stepper's value.
  static std::string hourWords(std::int64_t atMs);
};

// Pushes the time page on the nearest navigator; `done` hears the time, or none when the user backs out
// (or there is no navigator to push on).
void pickScheduleTime(engine::ui::BuildContext& context, std::optional<std::int64_t> from,
                      std::function<void(std::optional<std::int64_t>)> done, base::Clock* clock = nullptr);

}  // namespace doviridaz
