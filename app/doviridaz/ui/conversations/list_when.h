#pragma once

// The short date of a list row, by whole calendar days between the date and today (local time): the
// 12-hour clock on the same day, "Yesterday", a short weekday within a week, month and day within the
// year, else month/day/year.

#include <string>

#include "app/core/records/read_rules.h"

namespace doviridaz {

std::string clockText(core::Moment time);
std::string listWhen(core::Moment time, core::Moment now);
// The day of a time still to come: "today", "tomorrow", a weekday within a week, else "Mon, Jan 5".
std::string dayWord(core::Moment time, core::Moment now);

}  // namespace doviridaz
