#include "app/settings/account/devices_model.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace settings {

namespace {

using namespace std::chrono;

bool digits(const std::string& text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

int number(const std::string& text, std::size_t at, std::size_t count) {
  return std::stoi(text.substr(at, count));
}

// The calendar date the text names, in UTC when it names a zone; none when it is no ISO 8601 date.
std::optional<sys_days> dateOf(const std::string& text) {
  if (!digits(text, 0, 4) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
      !digits(text, 8, 2))
    return std::nullopt;
  const year_month_day date{year{number(text, 0, 4)}, month{static_cast<unsigned>(number(text, 5, 2))},
                            day{static_cast<unsigned>(number(text, 8, 2))}};
  if (!date.ok()) return std::nullopt;
  if (text.size() == 10) return sys_days{date};
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
  if (!digits(text, 11, 2) || text.size() < 16 || text[13] != ':' || !digits(text, 14, 2))
    return std::nullopt;
  const int hours = number(text, 11, 2), minutes = number(text, 14, 2);
  if (hours > 23 || minutes > 59) return std::nullopt;
  std::size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    if (!digits(text, at + 1, 2)) return std::nullopt;
    at += 3;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      const std::size_t start = at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
      if (at == start) return std::nullopt;
    }
  }
  if (at == text.size()) return sys_days{date};  // no zone: the date as written
  auto local = sys_days{date} + std::chrono::hours{hours} + std::chrono::minutes{minutes};
  if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) return floor<days>(local);
  if ((text[at] == '+' || text[at] == '-') && digits(text, at + 1, 2)) {
    std::size_t next = at + 3;
    int offset = number(text, at + 1, 2) * 60;
    if (next < text.size() && text[next] == ':') ++next;
    if (digits(text, next, 2)) {
      offset += number(text, next, 2);
      next += 2;
    }
    if (next != text.size()) return std::nullopt;
    const auto shift = std::chrono::minutes{text[at] == '+' ? offset : -offset};
    return floor<days>(local - shift);
  }
  return std::nullopt;
}

}  // namespace

std::string dayOf(const std::string& text, std::int64_t nowMs) {
  const auto date = dateOf(text);
  if (!date) return text;
  const auto today = floor<days>(sys_time<milliseconds>{milliseconds{nowMs}});
  const auto n = (today - *date).count();
  if (n < 1) return "today";
  if (n == 1) return "yesterday";
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const year_month_day ymd{*date};
  return std::to_string(static_cast<unsigned>(ymd.day())) + " " +
         kMonths[static_cast<unsigned>(ymd.month()) - 1] + " " + std::to_string(static_cast<int>(ymd.year()));
}

std::string deviceHint(const net::AccountDevice& device, std::int64_t nowMs) {
  if (device.isThis) return "This device";
  const std::string seen = "Last seen " + dayOf(device.seenAt, nowMs);
  if (device.platform == "web" && !device.addedAt.empty())
    return "A browser. " + seen + ", signed in " + dayOf(device.addedAt, nowMs);
  return seen;
}

std::string utcDateOf(std::int64_t ms) {
  const year_month_day date{floor<days>(sys_time<milliseconds>{milliseconds{ms}})};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string strangerHint(std::int64_t firstHeardMs, std::int64_t nowMs) {
  return "Heard from since " + dayOf(utcDateOf(firstHeardMs), nowMs);
}

std::vector<net::AccountDevice> thisDeviceFirst(std::vector<net::AccountDevice> devices) {
  std::stable_partition(devices.begin(), devices.end(), [](const net::AccountDevice& d) { return d.isThis; });
  return devices;
}

std::string deviceIcon(const std::string& platform) {
  if (platform == "android" || platform == "ios") return "smartphone";
  if (platform == "web") return "globe";
  return "laptop";
}

}  // namespace settings
