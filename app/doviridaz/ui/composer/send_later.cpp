#include "app/doviridaz/ui/composer/send_later.h"

#include <ctime>

#include "app/core/shell/show_choices.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/scheduled/scheduled.h"
#include "base/text.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

std::tm localOf(std::int64_t ms) {
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return tm;
}

// mktime folds days and hours past their ends into the next month or day, across summer time too.
std::int64_t msOf(std::tm tm) {
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

std::int64_t dayAt(std::tm tm, int daysAhead, int hour) {
  tm.tm_mday += daysAhead;
  tm.tm_hour = hour;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  return msOf(tm);
}

const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::int64_t localDayAt(std::int64_t ms, int days, int hour, int minute) {
  std::tm tm = localOf(ms);
  tm.tm_mday += days;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = 0;
  return msOf(tm);
}

LocalParts localParts(std::int64_t ms) {
  const std::tm tm = localOf(ms);
  return LocalParts{tm.tm_hour, tm.tm_min, tm.tm_wday, tm.tm_mday};
}

std::vector<ScheduleSuggestion> scheduleSuggestions(std::int64_t nowMs) {
  const std::tm now = localOf(nowMs);
  std::vector<ScheduleSuggestion> out;
  std::tm hour = now;
  hour.tm_sec = 0;
  hour.tm_hour += 1;
  out.push_back({"In 1 hour", msOf(hour)});
  if (now.tm_hour < 17) out.push_back({"This evening", dayAt(now, 0, 18)});
  const std::int64_t tomorrow = dayAt(now, 1, 9);
  out.push_back({"Tomorrow morning", tomorrow});
  const int weekday = now.tm_wday == 0 ? 7 : now.tm_wday;  // Monday 1 to Sunday 7
  if (weekday >= 5) {
    const int ahead = (8 - weekday) % 7;
    std::int64_t monday = dayAt(now, ahead, 9);
    if (monday <= tomorrow) monday = dayAt(now, ahead + 7, 9);
    out.push_back({"Monday morning", monday});
  }
  return out;
}

std::string scheduleWhen(std::int64_t atMs, std::int64_t nowMs) {
  const int days = core::when::wholeDays(nowMs * 1000, atMs * 1000);
  const std::tm at = localOf(atMs);
  std::string day;
  if (days == 0) {
    day = "Today";
  } else if (days == 1) {
    day = "Tomorrow";
  } else if (days >= 2 && days <= 6) {
    day = kWeekdays[at.tm_wday];
  } else {
    day = std::string(kMonths[at.tm_mon]) + " " + std::to_string(at.tm_mday);
  }
  return day + ", " + core::when::clock(atMs * 1000);
}

void openSendMenu(ui::BuildContext& context, SendMenu menu) {
  const std::string text(base::trimmed(menu.text));
  if (!menu.target) {
    core::toast(context, "Messages here can't be scheduled.");
    return;
  }
  if (text.empty()) {
    core::toast(context, "Write something to schedule it.");
    return;
  }
  Scheduled* store = menu.store ? menu.store : &Scheduled::instance();
  base::Clock* clock = menu.clock ? menu.clock : &base::Clock::current();
  ui::BuildContext* place = &context;
  const ScheduleTarget target = *menu.target;
  auto shown = menu.shown;
  auto onScheduled = menu.onScheduled;
  auto schedule = [place, store, clock, target, text, shown, onScheduled](std::int64_t when) {
    store->add(target, text, when);
    if (onScheduled) onScheduled();
    if (shown && shown()) core::toast(*place, "Scheduled for " + scheduleWhen(when, clock->epochMs()));
  };
  // The times are worked out once, as the menu opens.
  std::vector<core::Choice> choices;
  const std::int64_t now = clock->epochMs();
  for (const auto& suggestion : scheduleSuggestions(now)) {
    const std::int64_t at = suggestion.at;
    core::Choice choice(suggestion.label, "clock", [schedule, at] { schedule(at); });
    choice.hint = scheduleWhen(at, now);
    choices.push_back(std::move(choice));
  }
  if (menu.pickTime) {
    auto pick = menu.pickTime;
    choices.emplace_back("Pick a time…", "calendar-clock", [place, pick, shown, schedule] {
      if (shown && !shown()) return;
      pick(*place, std::nullopt, [shown, schedule](std::optional<std::int64_t> when) {
        if (when && (!shown || shown())) schedule(*when);
      });
    });
  }
  core::showChoices(context, std::move(choices), "Send later");
}

}  // namespace doviridaz
