#include "app/doviridaz/ui/conversations/list_when.h"

#include <ctime>

namespace doviridaz {

namespace {

std::tm localOf(core::Moment time) {
  std::time_t seconds = static_cast<std::time_t>(core::epochMsOf(time) / 1000);
  std::tm out{};
  localtime_r(&seconds, &out);
  return out;
}

// Days since a fixed day, by the calendar, so a change of the clocks never shifts a day.
long dayNumber(const std::tm& t) {
  std::tm noon{};
  noon.tm_year = t.tm_year;
  noon.tm_mon = t.tm_mon;
  noon.tm_mday = t.tm_mday;
  noon.tm_hour = 12;
  return static_cast<long>(timegm(&noon) / 86400);
}

const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string clockText(core::Moment time) {
  std::tm t = localOf(time);
  int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char minutes[3];
  std::snprintf(minutes, sizeof minutes, "%02d", t.tm_min);
  return std::to_string(hour) + ":" + minutes + (t.tm_hour < 12 ? " AM" : " PM");
}

std::string listWhen(core::Moment time, core::Moment now) {
  std::tm t = localOf(time);
  std::tm today = localOf(now);
  long days = dayNumber(today) - dayNumber(t);
  if (days <= 0) return clockText(time);
  if (days == 1) return "Yesterday";
  if (days < 7) return kWeekdays[t.tm_wday];
  if (t.tm_year == today.tm_year) return std::string(kMonths[t.tm_mon]) + " " + std::to_string(t.tm_mday);
  return std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" +
         std::to_string(t.tm_year % 100);
}

std::string dayWord(core::Moment time, core::Moment now) {
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::tm t = localOf(time);
  long days = dayNumber(t) - dayNumber(localOf(now));
  if (days <= 0) return "today";
  if (days == 1) return "tomorrow";
  if (days < 7) return kDays[t.tm_wday];
  return std::string(kWeekdays[t.tm_wday]) + ", " + kMonths[t.tm_mon] + " " + std::to_string(t.tm_mday);
}

}  // namespace doviridaz
