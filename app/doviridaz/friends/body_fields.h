#pragma once

// Readers of the fields of an own-device envelope's body. Numbers beyond what a double holds exactly
// (peers may count in doubles) read as missing rather than as a rounded value.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace doviridaz::body {

inline std::optional<std::int64_t> number(const base::Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number()) return std::nullopt;
  const double d = it->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

inline std::string textAt(const base::Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A kept setting's whole number; anything else reads as 0.
inline std::int64_t integerOf(const std::string& value) {
  try {
    std::size_t used = 0;
    const std::int64_t n = std::stoll(value, &used);
    return used == value.size() ? n : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace doviridaz::body
