#include "app/core/shell/when_texts.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>

#include "app/core/words/words.h"

namespace core {
namespace when {
namespace {

const char* const kHues[] = {"blue",   "purple", "coral", "green", "amber",   "indigo",
                             "orange", "cyan",   "rose",  "mint",  "magenta", "slate"};

// The interface language, unless a caller fixed another one.
std::string& fixedLanguage() {
  static std::string language;
  return language;
}

std::string languageSlot() {
  return fixedLanguage().empty() ? Words::instance().language() : fixedLanguage();
}

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int weekday = 0;      // 0 Monday .. 6 Sunday
  double midnight = 0;  // local midnight of the date, in ICU milliseconds
};

Fields fieldsOf(Micros time) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getUS(), status));
  Fields f;
  if (U_FAILURE(status)) return f;
  calendar->setTime(static_cast<UDate>(time) / 1000.0, status);
  f.year = calendar->get(UCAL_YEAR, status);
  if (calendar->get(UCAL_ERA, status) == 0) f.year = 1 - f.year;
  f.month = calendar->get(UCAL_MONTH, status);
  f.day = calendar->get(UCAL_DATE, status);
  f.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
  f.minute = calendar->get(UCAL_MINUTE, status);
  f.weekday = (calendar->get(UCAL_DAY_OF_WEEK, status) + 5) % 7;
  calendar->set(UCAL_HOUR_OF_DAY, 0);
  calendar->set(UCAL_MINUTE, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  f.midnight = calendar->getTime(status);
  return f;
}

// Month and weekday names of the interface language, in the formatting (not stand-alone) context.
class Names {
 public:
  static const Names& of() {
    static std::unique_ptr<Names> names;
    static std::string language;
    if (!names || language != languageSlot()) {
      language = languageSlot();
      names = std::make_unique<Names>(language);
    }
    return *names;
  }
  explicit Names(const std::string& language) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(language.c_str()), status);
    if (U_FAILURE(status)) {
      status = U_ZERO_ERROR;
      symbols = icu::DateFormatSymbols(icu::Locale::getUS(), status);
    }
    int32_t count = 0;
    const icu::UnicodeString* months = symbols.getShortMonths(count);
    for (int i = 0; i < 12 && i < count; ++i)
      months[i].toUTF8String(shortMonths[i]);
    // ICU counts weekdays from index 1 = Sunday.
    const icu::UnicodeString* days = symbols.getShortWeekdays(count);
    const icu::UnicodeString* longDays = symbols.getWeekdays(count);
    for (int i = 0; i < 7; ++i) {
      int icuIndex = (i + 1) % 7 + 1;
      if (icuIndex < count) {
        days[icuIndex].toUTF8String(shortDays[i]);
        longDays[icuIndex].toUTF8String(fullDays[i]);
      }
    }
    amPm[0] = "AM";
    amPm[1] = "PM";
    const icu::UnicodeString* marks = symbols.getAmPmStrings(count);
    for (int i = 0; i < 2 && i < count; ++i) {
      amPm[i].clear();
      marks[i].toUTF8String(amPm[i]);
    }
  }
  std::string shortMonths[12];
  std::string shortDays[7];
  std::string fullDays[7];
  std::string amPm[2];
};

Micros nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int daysBetween(const Fields& earlier, const Fields& later) {
  // Midnights in milliseconds; the day length is counted in microseconds as the rule says, cut toward zero.
  double micros = (later.midnight - earlier.midnight) * 1000.0;
  return static_cast<int>(micros / 86'400'000'000.0);
}

std::string monthDay(const Fields& f) {
  return Names::of().shortMonths[f.month] + " " + std::to_string(f.day);
}

}  // namespace

void useLanguage(const std::string& code) {
  fixedLanguage() = code;
}

int wholeDays(Micros earlier, Micros later) {
  return daysBetween(fieldsOf(earlier), fieldsOf(later));
}

std::string clock(Micros time) {
  Fields f = fieldsOf(time);
  int h = f.hour % 12;
  if (h == 0) h = 12;
  std::string minutes = (f.minute < 10 ? "0" : "") + std::to_string(f.minute);
  return std::to_string(h) + ":" + minutes + " " + Names::of().amPm[f.hour > 11 ? 1 : 0];
}

std::string listWhen(Micros time, std::optional<Micros> now) {
  Fields f = fieldsOf(time);
  Fields today = fieldsOf(now.value_or(nowMicros()));
  int d = daysBetween(f, today);
  if (d < 1) return clock(time);
  if (d == 1) return "Yesterday";
  if (d < 7) return Names::of().shortDays[f.weekday];
  if (f.year == today.year) return monthDay(f);
  return std::to_string(f.month + 1) + "/" + std::to_string(f.day) + "/" +
         std::to_string(((f.year % 100) + 100) % 100);
}

std::string messageWhen(Micros time, std::optional<Micros> now) {
  Fields f = fieldsOf(time);
  Fields today = fieldsOf(now.value_or(nowMicros()));
  if (f.year == today.year && f.month == today.month && f.day == today.day) return clock(time);
  std::string text = monthDay(f);
  if (f.year != today.year) text += ", " + std::to_string(f.year);
  return text + " \u00b7 " + clock(time);
}

std::string dayHeading(Micros time, std::optional<Micros> now) {
  Fields f = fieldsOf(time);
  Fields seen = fieldsOf(now.value_or(nowMicros()));
  int d = daysBetween(f, seen);
  if (d < 1) return "Today";
  if (d == 1) return "Yesterday";
  if (d < 7) return Names::of().fullDays[f.weekday];
  if (f.year == seen.year) return Names::of().shortDays[f.weekday] + ", " + monthDay(f);
  return monthDay(f) + ", " + std::to_string(f.year);
}

std::uint32_t shortIdHash(std::string_view id) {
  std::string kept;
  for (char c : id) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
  }
  if (kept.size() > 10) kept = kept.substr(kept.size() - 10);
  std::uint64_t h = 0;
  for (char c : kept)
    h = (h * 31 + static_cast<unsigned char>(c)) & 0x7FFFFFFF;
  return static_cast<std::uint32_t>(h);
}

std::string hueFor(std::string_view id) {
  return kHues[shortIdHash(id) % 12];
}

}  // namespace when

std::string friendNameChangedLabel(std::string_view username) {
  return "@" + std::string(username) + " now belongs to another account on the relay";
}

std::string friendNameChangedHint(std::string_view name) {
  std::string who(name);
  if (who.empty() || who[0] != '@') who = who.substr(0, who.find(' '));
  return "If " + who + " changed or gave up their username, that's why. You're still talking to the " +
         std::string(name) + " you added.";
}

std::string friendNameChangedWords(std::string_view username, std::string_view name) {
  return friendNameChangedLabel(username) + ". " + friendNameChangedHint(name);
}

std::string toldWords(std::string_view friendName, std::string_view username) {
  return std::string(friendName) + "'s app saw the relay give your username @" + std::string(username) +
         " to another account";
}

std::string ownNameWords(const NameChange& change) {
  switch (change.kind) {
    case NameKind::old:
      return "@" + change.username + " is still held by this device's old key";
    case NameKind::contradicts:
      return "The relay says @" + change.username +
             " is yours, yet gives it to another account when others ask";
    default:
      return "@" + change.username + " now belongs to another account on this relay";
  }
}

std::string nameNoticeWords(const NameChange& change, std::optional<std::string> friendName) {
  if (change.kind == NameKind::told) {
    return toldWords(friendName.value_or("A friend"), change.username) +
           ". Settings \u203a Routes says why that can happen.";
  }
  return ownNameWords(change) + ". Settings \u203a Routes says more.";
}

}  // namespace core
