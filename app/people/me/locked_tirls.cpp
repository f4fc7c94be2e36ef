#include "app/people/me/locked_tirls.h"

#include <glib.h>

#include <algorithm>

namespace me {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

std::string textForm(const base::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A calendar date read as that day's UTC midnight.
std::optional<std::int64_t> dayOf(const base::Json& object, const char* key) {
  if (!object.contains(key) || !object[key].is_string()) return std::nullopt;
  const std::string text = object[key].get<std::string>() + "T00:00:00Z";
  GDateTime* at = g_date_time_new_from_iso8601(text.c_str(), nullptr);
  if (!at) return std::nullopt;
  const std::int64_t ms = g_date_time_to_unix(at) * 1000;
  g_date_time_unref(at);
  return ms;
}

std::string dateText(std::int64_t ms) {
  GDateTime* at = g_date_time_new_from_unix_utc(ms / 1000);
  if (!at) return {};
  gchar* text = g_date_time_format(at, "%Y-%m-%d");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(at);
  return out;
}

}  // namespace

std::optional<LockedTirls> LockedTirls::from(const base::Json& value) {
  if (!value.is_object() || !value.contains("n") || !value["n"].is_number_integer()) return std::nullopt;
  LockedTirls out;
  out.n = value["n"].get<std::int64_t>();
  if (out.n <= 0) return std::nullopt;
  if (value.contains("list") && value["list"].is_array())
    for (const auto& item : value["list"]) {
      if (!item.is_object() || !item.contains("n") || !item["n"].is_number_integer()) continue;
      LockedPart part;
      part.n = item["n"].get<std::int64_t>();
      if (item.contains("why")) part.why = textForm(item["why"]);
      if (base::readString(item, "until") == "friend")
        part.friendName = item.contains("friend") ? textForm(item["friend"]) : std::string();
      out.parts.push_back(std::move(part));
    }
  out.since = dayOf(value, "since");
  out.phoneSince = dayOf(value, "phoneSince");
  if (value.contains("age") && value["age"].is_number_integer()) out.age = value["age"].get<std::int64_t>();
  return out;
}

base::OrderedJson LockedTirls::toJson() const {
  base::OrderedJson out;
  out["n"] = n;
  out["list"] = base::OrderedJson::array();
  for (const auto& part : parts) {
    base::OrderedJson item;
    item["n"] = part.n;
    item["why"] = part.why;
    item["until"] = part.friendName ? "friend" : "grown";
    if (part.friendName) item["friend"] = *part.friendName;
    out["list"].push_back(std::move(item));
  }
  if (since) out["since"] = dateText(*since);
  if (phoneSince) out["phoneSince"] = dateText(*phoneSince);
  out["age"] = age;
  return out;
}

std::int64_t LockedTirls::friendsN() const {
  std::int64_t sum = 0;
  for (const auto& p : parts)
    if (p.friendName) sum += p.n;
  return sum;
}

std::int64_t LockedTirls::grownN() const {
  std::int64_t sum = 0;
  for (const auto& p : parts)
    if (!p.friendName) sum += p.n;
  return sum;
}

std::int64_t LockedTirls::left(std::int64_t start, std::int64_t nowMs) const {
  return std::max<std::int64_t>(0, age - (nowMs - start) / kDayMs);
}

std::optional<std::int64_t> LockedTirls::accountDaysLeft(std::int64_t nowMs) const {
  if (!since) return std::nullopt;
  return left(*since, nowMs);
}

std::optional<std::int64_t> LockedTirls::phoneDaysLeft(std::int64_t nowMs) const {
  if (!phoneSince) return std::nullopt;
  return left(*phoneSince, nowMs);
}

}  // namespace me
