#pragma once

// How the facade's calls read their answers: the type a call expects, what an absent (null) answer gives,
// and ShapeError for anything else. Internal to the facade.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"

namespace core::answers {

using Json = base::Json;

// A map; an absent answer fails when required, else gives an empty map.
Json map(const Json& answer, std::string_view call, bool required);
std::optional<Json> optionalMap(const Json& answer, std::string_view call);
// A list; absent gives an empty one.
Json list(const Json& answer, std::string_view call);
// A list whose every element must be a map.
std::vector<Json> listOfMaps(const Json& answer, std::string_view call);
std::vector<std::string> listOfStrings(const Json& answer, std::string_view call);
// A number cut to a whole number; absent fails when required, else gives `fallback`.
std::int64_t whole(const Json& answer, std::string_view call, bool required, std::int64_t fallback = 0);
std::optional<std::string> optionalString(const Json& answer, std::string_view call);
std::string string(const Json& answer, std::string_view call);
bool boolean(const Json& answer, std::string_view call, bool fallback = false);
// A list of byte values.
std::optional<base::Bytes> optionalBytes(const Json& answer, std::string_view call);
base::Bytes bytes(const Json& answer, std::string_view call);
Json bytesValue(base::ByteView bytes);

}  // namespace core::answers
