#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace doviridaz {

// One text that went out and was not acknowledged yet: what the resend queue keeps across restarts.
struct OutText {
  std::string id;
  std::string address;
  std::optional<std::string> peer;
  std::string text;
  std::int64_t row = 0;
  std::int64_t firstAt = 0;
  std::int64_t nextAt = 0;
  int tries = 1;

  base::OrderedJson toJson() const;
  // None unless "i", "a", "w" are texts and "r", "f", "n" numbers; "d" only when a text, "t" 1 when missing.
  static std::optional<OutText> fromJson(const base::Json& value);
};

// The kept queue as JSON text, and its reader, which keeps every good entry of a list and reads anything
// else as empty.
std::string outTextsJson(const std::vector<OutText>& queue);
std::vector<OutText> readOutTexts(std::string_view json);

}  // namespace doviridaz
