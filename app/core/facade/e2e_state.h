#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/person.h"
#include "base/json.h"

namespace core {

// The encryption state of texts with one address.
struct E2eState {
  std::string address;
  std::string state = "none";  // "none", "pending", "offered", "on"
  bool verified = false;
  bool changed = false;
  std::optional<std::string> safety;
  std::optional<Person> person;
  bool hasZelko = false;
  bool declined = false;
  std::int64_t plain = 0;
  std::string friendState;  // "friend": "yes", "asked", "want", "invited" or empty
  std::optional<std::string> id;
  std::vector<std::string> others;

  // Throws ShapeError on a present value of the wrong type; ids of the wrong shape are dropped.
  static E2eState from(const base::Json& map);
  base::Json toJson() const;
  // 32 characters of 0-9 and lower-case a-f.
  static bool isId(const base::Json& value);

  bool on() const { return state == "on"; }
  bool isFriend() const { return on() && friendState == "yes"; }
  bool offerable() const { return state == "none" && hasZelko && !declined; }
  bool plainWarning() const { return on() && plain > 0; }
  E2eState withFriend(std::string friendship) const;

  bool operator==(const E2eState&) const = default;
};

}  // namespace core
