#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/groups/group_member.h"
#include "base/json.h"

namespace doviridaz {

// One member entry of a group state as it travels: id, key and address.
struct GroupEntry {
  std::string i;
  std::string k;
  std::string a;

  bool operator==(const GroupEntry&) const = default;
};

// One small group as the local store keeps it: every member holds a copy, and only admins change it, by
// a new state with a higher version.
struct Group {
  std::string id;
  std::string name;
  std::int64_t v = 1;
  std::int64_t thread = -1;
  std::vector<GroupMember> members;
  bool gone = false;

  // The store's map form.
  base::OrderedJson toJson() const;
  // None when a present value has the wrong type (the caller keeps what it had).
  static std::optional<Group> fromJson(const base::Json& value);

  const GroupMember* member(const std::string& memberId) const;
  std::vector<GroupMember> others() const;
  const GroupMember* mine() const;
  bool amAdmin() const;
  std::string title() const;

  // Values that replace the group's own in a state.
  struct StateChanges {
    std::optional<std::vector<std::string>> admins{};
    std::optional<bool> gone{};
    std::optional<std::vector<GroupEntry>> members{};
    std::optional<std::string> name{};
    std::optional<std::int64_t> v{};
  };
  // {"id", "name", "v", "members", "admins", "gone"}: what is saved, and without "id" what is sent.
  base::OrderedJson state(const StateChanges& changes) const;
  base::OrderedJson state() const { return state(StateChanges{}); }

  bool operator==(const Group&) const = default;
};

}  // namespace doviridaz
