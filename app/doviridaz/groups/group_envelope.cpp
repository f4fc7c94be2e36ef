#include "app/doviridaz/groups/group_envelope.h"

#include <algorithm>

#include "base/text.h"

namespace doviridaz {

bool ReceivedGroupState::hasMember(const std::string& id) const {
  return std::any_of(members.begin(), members.end(), [&](const GroupEntry& e) { return e.i == id; });
}

bool ReceivedGroupState::hasAdmin(const std::string& id) const {
  return std::find(admins.begin(), admins.end(), id) != admins.end();
}

bool isGroupId(const std::string& id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<ReceivedGroupState> GroupEnvelope::readState(const base::Json& s) {
  if (!s.is_object()) return std::nullopt;
  ReceivedGroupState state;
  if (auto members = s.find("members"); members != s.end() && members->is_array()) {
    for (const auto& entry : *members) {
      if (!entry.is_object()) continue;
      auto i = entry.find("i");
      auto k = entry.find("k");
      if (i == entry.end() || !i->is_string() || k == entry.end() || !k->is_string()) continue;
      auto a = entry.find("a");
      state.members.push_back(GroupEntry{i->get<std::string>(), k->get<std::string>(),
                                         a != entry.end() && a->is_string() ? a->get<std::string>() : ""});
    }
  }
  if (auto admins = s.find("admins"); admins != s.end() && admins->is_array())
    for (const auto& entry : *admins)
      if (entry.is_string()) state.admins.push_back(entry.get<std::string>());
  if (auto v = s.find("v"); v != s.end() && v->is_number()) {
    if (v->is_number_integer()) {
      state.v = v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                    ? INT64_MAX
                    : v->get<std::int64_t>();
    } else {
      const double value = std::clamp(v->get<double>(), -9.2e18, 9.2e18);
      state.v = value == value ? static_cast<std::int64_t>(value) : 1;
    }
  }
  if (auto name = s.find("name"); name != s.end() && name->is_string())
    state.name = std::string(base::trimmed(name->get<std::string>()));
  return state;
}

std::optional<GroupEnvelope> GroupEnvelope::read(const base::Json& body) {
  if (!body.is_object()) return std::nullopt;
  auto g = body.find("g");
  if (g == body.end() || !g->is_string()) return std::nullopt;
  GroupEnvelope envelope;
  envelope.g = g->get<std::string>();
  if (auto what = body.find("do"); what != body.end() && what->is_string())
    envelope.what = what->get<std::string>();
  if (auto s = body.find("s"); s != body.end()) envelope.state = readState(*s);
  if (auto t = body.find("t"); t != body.end() && t->is_string() && !t->get_ref<const std::string&>().empty())
    envelope.text = t->get<std::string>();
  if (auto on = body.find("on"); on != body.end() && on->is_boolean()) envelope.on = on->get<bool>();
  return envelope;
}

}  // namespace doviridaz
