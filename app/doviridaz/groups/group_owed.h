#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace doviridaz {

// One group delivery that no carrier took: the state of a group (no text), or a text, still owed to a
// member. `i` and `at` are those of the envelope first tried, so a late text keeps its first id and time.
struct GroupOwed {
  std::string g;
  std::string to;
  std::string i;
  std::int64_t at = 0;
  std::optional<std::string> t;

  base::OrderedJson toJson() const;
  static std::optional<GroupOwed> fromJson(const base::Json& value);

  bool operator==(const GroupOwed&) const = default;
};

}  // namespace doviridaz
