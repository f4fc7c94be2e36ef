#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The words of times, ids and username notices that every list, thread and notice shows. Times are
// microseconds since the epoch, read in the device's local time zone; calendar fields and the names of
// months and weekdays come from ICU in the interface language (English gives "Mar", "Tue", "Tuesday").
namespace when {

using Micros = std::int64_t;

// 1:07 PM; 12:05 AM.
std::string clock(Micros time);
// The clock today (and later), "Yesterday", a short weekday within a week, "Mar 5" this year, else
// "12/31/23".
std::string listWhen(Micros time, std::optional<Micros> now = std::nullopt);
// The clock today, else "Mar 5 · 1:07 PM" ("Mar 5, 2023 · 1:07 PM" in another year).
std::string messageWhen(Micros time, std::optional<Micros> now = std::nullopt);
// "Today", "Yesterday", "Tuesday", "Tue, Mar 5", "Mar 5, 2023".
std::string dayHeading(Micros time, std::optional<Micros> now = std::nullopt);

// The hash of the last ten ASCII letters and digits of an id, shared by the hues and the dial-up names.
std::uint32_t shortIdHash(std::string_view id);
// One of the twelve hue names ("blue", "purple", ...).
std::string hueFor(std::string_view id);

// Fixes the language the names follow; the empty code goes back to following the interface language.
void useLanguage(const std::string& code);
// Whole calendar days from the local date of `earlier` to that of `later` (negative when reversed).
int wholeDays(Micros earlier, Micros later);

}  // namespace when

// Username notices: the relay gave a username to another account.
enum class NameKind { old, contradicts, told, taken };
struct NameChange {
  std::string username;
  NameKind kind = NameKind::taken;
};

std::string friendNameChangedLabel(std::string_view username);
std::string friendNameChangedHint(std::string_view name);
std::string friendNameChangedWords(std::string_view username, std::string_view name);
std::string toldWords(std::string_view friendName, std::string_view username);
std::string ownNameWords(const NameChange& change);
std::string nameNoticeWords(const NameChange& change, std::optional<std::string> friendName);

}  // namespace core
