#include "app/doviridaz/snoozed/snooze_choices.h"

#include <ctime>

#include "app/core/words/translated.h"

namespace doviridaz {
namespace {

constexpr std::int64_t kHour = 3600 * 1000LL;
constexpr std::int64_t kDay = 24 * kHour;

}  // namespace

std::vector<SnoozeChoice> snoozeChoices(std::int64_t nowMs) {
  const std::time_t seconds = static_cast<std::time_t>(nowMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::tm dayStart = local;
  dayStart.tm_hour = 0;
  dayStart.tm_min = 0;
  dayStart.tm_sec = 0;
  dayStart.tm_isdst = -1;
  const std::int64_t midnight = static_cast<std::int64_t>(std::mktime(&dayStart)) * 1000;
  const int weekday = local.tm_wday == 0 ? 7 : local.tm_wday;  // Monday 1 .. Sunday 7

  std::vector<SnoozeChoice> choices;
  choices.push_back({nowMs + kHour, core::t("For an hour")});
  choices.push_back({nowMs + 3 * kHour, core::t("For 3 hours")});
  if (local.tm_hour < 17) {
    choices.push_back({midnight + 18 * kHour, core::t("Until this evening (6 PM)")});
  }
  choices.push_back({midnight + kDay + 9 * kHour, core::t("Until tomorrow (9 AM)")});
  choices.push_back({midnight + (8 - weekday) * kDay + 9 * kHour, core::t("Until next week (Monday, 9 AM)")});
  return choices;
}

}  // namespace doviridaz
