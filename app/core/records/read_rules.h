#pragma once

// The rules every record and answer reader of the facade shares. A key that is missing or holds null counts
// as missing; a value of another type than the rule allows throws ShapeError.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace core {

using Json = base::Json;
// A point in time with millisecond steps; shown in local time.
using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

// The value under key, or nullptr when the key is missing or holds null (or `map` is not a map).
const Json* present(const Json& map, std::string_view key);

// A number cut toward zero to a whole number; values beyond 64 bits are clamped.
std::int64_t wholeOf(const Json& number);
std::int64_t requiredWhole(const Json& map, std::string_view key);
std::optional<std::int64_t> optionalWhole(const Json& map, std::string_view key);
std::int64_t wholeOr(const Json& map, std::string_view key, std::int64_t fallback);
std::optional<double> optionalReal(const Json& map, std::string_view key);

std::string requiredString(const Json& map, std::string_view key);
std::string stringOr(const Json& map, std::string_view key, std::string_view fallback = {});
std::optional<std::string> optionalString(const Json& map, std::string_view key);

bool exactlyTrue(const Json& map, std::string_view key);
bool unlessExactlyFalse(const Json& map, std::string_view key);
std::optional<bool> optionalBool(const Json& map, std::string_view key);

// Milliseconds since the epoch; beyond 8,640,000,000,000,000 either way is a ShapeError.
Moment momentOf(const Json& number, std::string_view key);
Moment requiredMoment(const Json& map, std::string_view key);
std::optional<Moment> optionalMoment(const Json& map, std::string_view key);
std::int64_t epochMsOf(Moment moment);

// The first 16 characters of the local ISO-8601 text with a blank for the "T": 2024-05-01 09:30.
std::string localMinute(Moment moment);

// How a value reads as text where a list element or a name may be anything: strings unchanged, numbers in
// decimal (a whole real keeps its ".0"), null as "null", booleans as true/false, the rest as compact JSON.
std::string textForm(const Json& value);

// Throws ShapeError when `value` is not a map; names `what` in the message.
const Json& requireMap(const Json& value, std::string_view what);

}  // namespace core
