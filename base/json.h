#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace base {

using Json = nlohmann::json;
// Where key order is part of the bytes (signed statements, fixed wire shapes).
using OrderedJson = nlohmann::ordered_json;

// Parses without throwing; nullopt for anything that is not one whole JSON text.
std::optional<Json> parseJson(std::string_view text);
std::optional<OrderedJson> parseOrderedJson(std::string_view text);

// The record readers' rules: a missing or non-string value reads as empty, a boolean is true only when it is
// exactly true, numbers are cut to integers.
std::string readString(const Json& object, std::string_view key);
bool readTrue(const Json& object, std::string_view key);
std::optional<std::int64_t> readInt(const Json& object, std::string_view key);

// Compact text, as peers expect it.
std::string compact(const Json& value);
std::string compact(const OrderedJson& value);

}  // namespace base
