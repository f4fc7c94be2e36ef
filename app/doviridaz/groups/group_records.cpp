#include <algorithm>

#include "app/core/records/conversation.h"
#include "app/doviridaz/groups/group.h"
#include "app/doviridaz/groups/group_member.h"
#include "app/doviridaz/groups/group_owed.h"

namespace doviridaz {
namespace {

// A text or nothing; false for a present value of another type.
bool optionalText(const base::Json& map, const char* key, std::optional<std::string>& out) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A number cut to an integer, or nothing; false for a present value of another type.
bool optionalNumber(const base::Json& map, const char* key, std::optional<std::int64_t>& out) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return false;
    out = it->get<std::int64_t>();
    return true;
  }
  const double value = it->get<double>();
  if (!(value > -9.2e18 && value < 9.2e18)) return false;
  out = static_cast<std::int64_t>(value);
  return true;
}

bool exactlyTrue(const base::Json& map, const char* key) {
  auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

base::OrderedJson GroupMember::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["id"] = id;
  out["key"] = key;
  out["address"] = address;
  out["shown"] = shown;
  if (name) out["name"] = *name;
  if (photo) out["photo"] = *photo;
  if (admin) out["admin"] = true;
  if (me) out["me"] = true;
  return out;
}

std::optional<GroupMember> GroupMember::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  GroupMember member;
  std::optional<std::string> id, key, address, shown;
  if (!optionalText(value, "id", id) || !id) return std::nullopt;
  if (!optionalText(value, "key", key) || !optionalText(value, "address", address) ||
      !optionalText(value, "shown", shown) || !optionalText(value, "name", member.name) ||
      !optionalText(value, "photo", member.photo))
    return std::nullopt;
  member.id = *id;
  member.key = key.value_or("");
  member.address = address.value_or("");
  member.shown = shown.value_or(member.address);
  member.admin = exactlyTrue(value, "admin");
  member.me = exactlyTrue(value, "me");
  return member;
}

std::string GroupMember::label() const {
  if (name && !name->empty()) return *name;
  if (!shown.empty()) return shown;
  return "Someone";
}

base::OrderedJson Group::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["id"] = id;
  out["name"] = name;
  out["v"] = v;
  out["thread"] = thread;
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& m : members)
    list.push_back(m.toJson());
  out["members"] = std::move(list);
  if (gone) out["gone"] = true;
  return out;
}

std::optional<Group> Group::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  Group group;
  std::optional<std::string> id, name;
  std::optional<std::int64_t> v, thread;
  if (!optionalText(value, "id", id) || !id) return std::nullopt;
  if (!optionalText(value, "name", name) || !optionalNumber(value, "v", v) ||
      !optionalNumber(value, "thread", thread))
    return std::nullopt;
  group.id = *id;
  group.name = name.value_or("");
  group.v = v.value_or(1);
  group.thread = thread.value_or(-1);
  auto members = value.find("members");
  if (members != value.end() && !members->is_null()) {
    if (!members->is_array()) return std::nullopt;
    for (const auto& entry : *members) {
      auto member = GroupMember::fromJson(entry);
      if (!member) return std::nullopt;
      group.members.push_back(std::move(*member));
    }
  }
  group.gone = exactlyTrue(value, "gone");
  return group;
}

const GroupMember* Group::member(const std::string& memberId) const {
  for (const auto& m : members)
    if (m.id == memberId) return &m;
  return nullptr;
}

std::vector<GroupMember> Group::others() const {
  std::vector<GroupMember> out;
  for (const auto& m : members)
    if (!m.me) out.push_back(m);
  return out;
}

const GroupMember* Group::mine() const {
  for (const auto& m : members)
    if (m.me) return &m;
  return nullptr;
}

bool Group::amAdmin() const {
  if (gone) return false;
  const GroupMember* own = mine();
  return own && own->admin;
}

std::string Group::title() const {
  if (!name.empty()) return name;
  std::vector<core::Person> people;
  for (const auto& m : others()) {
    core::Person person;
    person.address = m.shown;
    person.name = m.name;
    person.photo = m.photo;
    people.push_back(std::move(person));
  }
  return core::Conversation::peopleTitle(people);
}

base::OrderedJson Group::state(const StateChanges& changes) const {
  base::OrderedJson out = base::OrderedJson::object();
  out["id"] = id;
  out["name"] = changes.name.value_or(name);
  out["v"] = changes.v.value_or(v);
  base::OrderedJson list = base::OrderedJson::array();
  if (changes.members) {
    for (const auto& e : *changes.members)
      list.push_back(base::OrderedJson{{"i", e.i}, {"k", e.k}, {"a", e.a}});
  } else {
    for (const auto& m : members)
      list.push_back(base::OrderedJson{{"i", m.id}, {"k", m.key}, {"a", m.address}});
  }
  out["members"] = std::move(list);
  base::OrderedJson admins = base::OrderedJson::array();
  if (changes.admins) {
    for (const auto& a : *changes.admins)
      admins.push_back(a);
  } else {
    for (const auto& m : members)
      if (m.admin) admins.push_back(m.id);
  }
  out["admins"] = std::move(admins);
  if (changes.gone.value_or(gone)) out["gone"] = true;
  return out;
}

base::OrderedJson GroupOwed::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["g"] = g;
  out["to"] = to;
  out["i"] = i;
  out["at"] = at;
  if (t) out["t"] = *t;
  return out;
}

std::optional<GroupOwed> GroupOwed::fromJson(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  GroupOwed owed;
  std::optional<std::string> g, to, i;
  std::optional<std::int64_t> at;
  if (!optionalText(value, "g", g) || !optionalText(value, "to", to) || !optionalText(value, "i", i) ||
      !optionalNumber(value, "at", at) || !optionalText(value, "t", owed.t))
    return std::nullopt;
  if (!g || !to || !i || !at) return std::nullopt;
  owed.g = *g;
  owed.to = *to;
  owed.i = *i;
  owed.at = *at;
  return owed;
}

}  // namespace doviridaz
