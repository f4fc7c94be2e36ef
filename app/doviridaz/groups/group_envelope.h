#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/groups/group.h"
#include "base/json.h"

namespace doviridaz {

// A group state as a member sent it, read by the receiving rules: entries without a text "i" and "k" and
// admins that are not texts are left out, a missing version is 1 and the name is trimmed.
struct ReceivedGroupState {
  std::vector<GroupEntry> members;
  std::vector<std::string> admins;
  std::int64_t v = 1;
  std::string name;

  bool hasMember(const std::string& id) const;
  bool hasAdmin(const std::string& id) const;
};

// The body of a received "group" envelope. Read from peers: none unless "g" is a text, and each other
// field only when it has its shape.
struct GroupEnvelope {
  std::string g;
  std::string what;  // "do"; empty when not a text
  std::optional<ReceivedGroupState> state;
  std::optional<std::string> text;  // "t" when a non-empty text
  bool on = false;                  // "on" exactly true

  static std::optional<GroupEnvelope> read(const base::Json& body);
  static std::optional<ReceivedGroupState> readState(const base::Json& s);
};

// 32 lowercase hex characters: the shape of a group id made here.
bool isGroupId(const std::string& id);

}  // namespace doviridaz
