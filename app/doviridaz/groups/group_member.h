#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace doviridaz {

// One person in a group as the local store keeps it.
struct GroupMember {
  std::string id;
  std::string key;      // base64 of the member's public key
  std::string address;  // the address under which the local store knows the member
  std::string shown;    // the address shown for the member
  std::optional<std::string> name;
  std::optional<std::string> photo;
  bool admin = false;
  bool me = false;

  base::OrderedJson toJson() const;
  // None when a present value has the wrong type or "id" is missing.
  static std::optional<GroupMember> fromJson(const base::Json& value);
  // Its name, else its shown address, else "Someone".
  std::string label() const;

  bool operator==(const GroupMember&) const = default;
};

}  // namespace doviridaz
