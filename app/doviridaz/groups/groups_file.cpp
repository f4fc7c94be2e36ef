#include "app/doviridaz/groups/groups_file.h"

#include <algorithm>

#include "app/doviridaz/groups/group_envelope.h"
#include "base/failure.h"
#include "base/private_file.h"

namespace doviridaz {

GroupsFile::GroupsFile(std::filesystem::path path, Own own, MemberOf memberOf)
    : path_(std::move(path)), own_(std::move(own)), memberOf_(std::move(memberOf)) {}

base::OrderedJson GroupsFile::read() const {
  auto bytes = base::readFileBytes(path_);
  if (!bytes) return base::OrderedJson::object();
  auto json = base::parseOrderedJson(base::textOf(*bytes));
  if (!json || !json->is_object()) throw zelko::Failure("Corvel can't read its groups file.");
  return *json;
}

void GroupsFile::write(const base::OrderedJson& all) {
  if (path_.has_parent_path()) base::ensurePrivateFolder(path_.parent_path());
  base::writePrivateFile(path_, base::compact(all));
}

std::optional<std::string> GroupsFile::ownId() const {
  auto own = own_ ? own_() : std::nullopt;
  if (!own) return std::nullopt;
  return own->id;
}

base::Task<std::vector<Group>> GroupsFile::groups() {
  auto all = read();
  std::vector<Group> out;
  auto list = all.find("groups");
  if (list == all.end()) co_return out;
  if (!list->is_array()) throw zelko::Failure("Corvel can't read its groups file.");
  for (const auto& entry : *list) {
    auto group = Group::fromJson(base::Json(entry));
    if (!group) throw zelko::Failure("Corvel can't read its groups file.");
    out.push_back(std::move(*group));
  }
  co_return out;
}

base::Task<Group> GroupsFile::save(base::OrderedJson state) {
  auto all = read();
  auto list = all.contains("groups") && all["groups"].is_array() ? all["groups"] : base::OrderedJson::array();
  const base::Json plain(state);
  const std::string id = plain.value("id", "");
  auto received = GroupEnvelope::readState(plain);
  if (id.empty() || !received) throw zelko::Failure("Corvel can't keep a group without an id.");

  std::optional<Group> before;
  std::int64_t nextThread = 1;
  for (const auto& entry : list) {
    auto group = Group::fromJson(base::Json(entry));
    if (!group) continue;
    nextThread = std::max(nextThread, group->thread + 1);
    if (group->id == id) before = group;
  }
  const auto ownId = this->ownId();
  Group group;
  group.id = id;
  group.name = received->name;
  group.v = received->v;
  group.thread = before ? before->thread : nextThread;
  group.gone = plain.contains("gone") && plain["gone"].is_boolean() && plain["gone"].get<bool>();
  for (const auto& e : received->members) {
    GroupMember member;
    member.id = e.i;
    member.key = e.k;
    member.address = e.a;
    member.shown = e.a;
    if (const GroupMember* known = before ? before->member(e.i) : nullptr) {
      member.name = known->name;
      member.photo = known->photo;
    }
    member.admin = received->hasAdmin(e.i);
    member.me = ownId && e.i == *ownId;
    group.members.push_back(std::move(member));
  }

  base::OrderedJson kept = base::OrderedJson::array();
  bool replaced = false;
  for (const auto& entry : list) {
    if (entry.is_object() && entry.value("id", "") == id) {
      kept.push_back(group.toJson());
      replaced = true;
    } else {
      kept.push_back(entry);
    }
  }
  if (!replaced) kept.push_back(group.toJson());
  all["groups"] = std::move(kept);
  write(all);
  co_return group;
}

GroupEntry GroupsFile::entryFor(const std::string& address) const {
  auto entry = memberOf_ ? memberOf_(address) : std::nullopt;
  if (!entry) throw zelko::Failure("Corvel doesn't know who " + address + " is.");
  return *entry;
}

base::Task<base::OrderedJson> GroupsFile::draft(std::string id, std::string name,
                                                std::vector<std::string> addresses) {
  auto own = own_ ? own_() : std::nullopt;
  if (!own) throw zelko::Failure("Corvel can't make a group before your account is ready.");
  base::OrderedJson members = base::OrderedJson::array();
  members.push_back(base::OrderedJson{{"i", own->id}, {"k", own->key}, {"a", ""}});
  for (const auto& address : addresses) {
    GroupEntry entry = entryFor(address);
    if (entry.i == own->id) continue;
    members.push_back(base::OrderedJson{{"i", entry.i}, {"k", entry.k}, {"a", entry.a}});
  }
  base::OrderedJson state = base::OrderedJson::object();
  state["id"] = id;
  state["name"] = name;
  state["v"] = 1;
  state["members"] = std::move(members);
  state["admins"] = base::OrderedJson::array({own->id});
  co_return state;
}

base::Task<base::OrderedJson> GroupsFile::member(std::string address) {
  GroupEntry entry = entryFor(address);
  co_return base::OrderedJson{{"i", entry.i}, {"k", entry.k}, {"a", entry.a}};
}

std::optional<std::string> GroupsFile::owed() {
  auto all = read();
  auto it = all.find("owed");
  if (it == all.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void GroupsFile::keepOwed(const std::string& text) {
  auto all = read();
  all["owed"] = text;
  write(all);
}

}  // namespace doviridaz
