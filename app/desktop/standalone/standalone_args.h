#pragma once

// How the desktop backends read the arguments of a facade call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records/read_rules.h"
#include "app/core/records/shape_error.h"
#include "base/bytes.h"

namespace desktop::args {

using Json = base::Json;

// The value's text form; "null" when it is missing, as an absent value reads inside a text.
inline std::string text(const Json& map, std::string_view key) {
  const Json* value = core::present(map, key);
  return value ? core::textForm(*value) : "null";
}

// The value's text form; empty when it is missing.
inline std::string textOrEmpty(const Json& map, std::string_view key) {
  const Json* value = core::present(map, key);
  return value ? core::textForm(*value) : std::string();
}

// A number cut to a whole number; a value that is not a number fails the call.
inline std::optional<std::int64_t> number(const Json& map, std::string_view key) {
  const Json* value = core::present(map, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) throw core::ShapeError("\"" + std::string(key) + "\" is not a number");
  return core::wholeOf(*value);
}

inline std::int64_t numberOr(const Json& map, std::string_view key, std::int64_t fallback) {
  return number(map, key).value_or(fallback);
}

inline std::optional<std::string> optionalText(const Json& map, std::string_view key) {
  const Json* value = core::present(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw core::ShapeError("\"" + std::string(key) + "\" is not a text");
  return value->get<std::string>();
}

// The elements of a list argument in their text form; empty when it is missing.
inline std::vector<std::string> texts(const Json& map, std::string_view key) {
  std::vector<std::string> out;
  const Json* value = core::present(map, key);
  if (!value) return out;
  if (!value->is_array()) throw core::ShapeError("\"" + std::string(key) + "\" is not a list");
  for (const Json& item : *value)
    out.push_back(core::textForm(item));
  return out;
}

inline std::vector<std::int64_t> numbers(const Json& map, std::string_view key) {
  std::vector<std::int64_t> out;
  const Json* value = core::present(map, key);
  if (!value) return out;
  if (!value->is_array()) throw core::ShapeError("\"" + std::string(key) + "\" is not a list");
  for (const Json& item : *value) {
    if (!item.is_number())
      throw core::ShapeError("\"" + std::string(key) + "\" holds a value that is not a number");
    out.push_back(core::wholeOf(item));
  }
  return out;
}

// Bytes given as binary or as a list of byte values; none for anything else.
inline std::optional<base::Bytes> bytes(const Json& map, std::string_view key) {
  const Json* value = core::present(map, key);
  if (!value) return std::nullopt;
  if (value->is_binary()) return base::Bytes(value->get_binary().begin(), value->get_binary().end());
  if (!value->is_array()) return std::nullopt;
  base::Bytes out;
  out.reserve(value->size());
  for (const Json& item : *value) {
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
      return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return out;
}

inline base::Bytes requiredBytes(const Json& map, std::string_view key) {
  auto out = bytes(map, key);
  if (!out) throw core::ShapeError("\"" + std::string(key) + "\" is not a list of bytes");
  return std::move(*out);
}

}  // namespace desktop::args
