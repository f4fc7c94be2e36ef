#include "app/core/records/read_rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "app/core/records/shape_error.h"

namespace core {
namespace {

constexpr std::int64_t kCalendarLimitMs = 8'640'000'000'000'000;

[[noreturn]] void wrongType(std::string_view key, std::string_view wanted) {
  throw ShapeError("\"" + std::string(key) + "\" is not " + std::string(wanted));
}

}  // namespace

const Json* present(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::int64_t wholeOf(const Json& number) {
  if (number.is_number_integer()) {
    if (number.is_number_unsigned()) {
      const auto u = number.get<std::uint64_t>();
      constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      return u > top ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
    }
    return number.get<std::int64_t>();
  }
  const double d = number.get<double>();
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(d));
}

std::int64_t requiredWhole(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v || !v->is_number()) wrongType(key, "a number");
  return wholeOf(*v);
}

std::optional<std::int64_t> optionalWhole(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "a number");
  return wholeOf(*v);
}

std::int64_t wholeOr(const Json& map, std::string_view key, std::int64_t fallback) {
  return optionalWhole(map, key).value_or(fallback);
}

std::optional<double> optionalReal(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "a number");
  return v->get<double>();
}

std::string requiredString(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v || !v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

std::string stringOr(const Json& map, std::string_view key, std::string_view fallback) {
  return optionalString(map, key).value_or(std::string(fallback));
}

std::optional<std::string> optionalString(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

bool exactlyTrue(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

bool unlessExactlyFalse(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  return !(v && v->is_boolean() && !v->get<bool>());
}

std::optional<bool> optionalBool(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "a boolean");
  return v->get<bool>();
}

Moment momentOf(const Json& number, std::string_view key) {
  if (number.is_number_float()) {
    const double d = number.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(kCalendarLimitMs))
      throw ShapeError("\"" + std::string(key) + "\" is beyond the calendar");
  }
  const std::int64_t ms = wholeOf(number);
  if (ms > kCalendarLimitMs || ms < -kCalendarLimitMs)
    throw ShapeError("\"" + std::string(key) + "\" is beyond the calendar");
  return Moment(std::chrono::milliseconds(ms));
}

Moment requiredMoment(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v || !v->is_number()) wrongType(key, "a number");
  return momentOf(*v, key);
}

std::optional<Moment> optionalMoment(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongType(key, "a number");
  return momentOf(*v, key);
}

std::int64_t epochMsOf(Moment moment) {
  return moment.time_since_epoch().count();
}

std::string localMinute(Moment moment) {
  const std::int64_t ms = epochMsOf(moment);
  // Whole seconds toward minus infinity, so times before the epoch fall in the right minute.
  std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  char text[40];
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d", year, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}

std::string textForm(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
      char text[64];
      std::snprintf(text, sizeof text, "%.1f", d);
      return text;
    }
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, d);
    return ec == std::errc() ? std::string(text, end) : value.dump();
  }
  return base::compact(value);
}

const Json& requireMap(const Json& value, std::string_view what) {
  if (!value.is_object()) throw ShapeError(std::string(what) + " is not a map");
  return value;
}

}  // namespace core
