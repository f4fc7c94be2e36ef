#include "app/net/names/name_records.h"

#include <algorithm>

namespace net {
namespace {

const std::pair<NameKind, const char*> kKinds[] = {
    {NameKind::friendName, "friend"},       {NameKind::none, "none"},
    {NameKind::changed, "changed"},         {NameKind::old, "old"},
    {NameKind::contradicts, "contradicts"}, {NameKind::told, "told"}};

void readTimes(const base::Json& object, const char* key, std::int64_t now,
               std::map<std::string, std::int64_t>& into) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return;
  for (const auto& [id, at] : it->items())
    if (at.is_number_integer()) into[id] = std::min(at.get<std::int64_t>(), now);
}

}  // namespace

std::string nameOf(NameKind kind) {
  for (const auto& [k, name] : kKinds)
    if (k == kind) return name;
  return "friend";
}

base::Json NameChange::toJson() const {
  return base::Json::array({name, id, at, nameOf(kind), from ? base::Json(*from) : base::Json(nullptr)});
}

std::optional<NameChange> NameChange::fromJson(const base::Json& value) {
  if (!value.is_array() || value.size() < 3 || !value[0].is_string() || !value[1].is_string() ||
      !value[2].is_number_integer())
    return std::nullopt;
  NameChange change{value[0].get<std::string>(), value[1].get<std::string>(), value[2].get<std::int64_t>(),
                    NameKind::friendName, std::nullopt};
  if (value.size() > 3 && value[3].is_string())
    for (const auto& [k, name] : kKinds)
      if (value[3].get<std::string>() == name) change.kind = k;
  if (value.size() > 4 && value[4].is_string()) change.from = value[4].get<std::string>();
  return change;
}

std::string NameChange::key() const {
  return name + "|" + id + "|" + (kind == NameKind::told ? "t" : "o");
}

std::int64_t NameBook::latest() const {
  std::int64_t newest = 0;
  for (const auto& [id, at] : checked)
    newest = std::max(newest, at);
  return newest;
}

base::Json NameBook::toJson() const {
  base::Json x = base::Json::object();
  for (const auto& [id, change] : changes)
    x[id] = change.toJson();
  return base::Json{{"c", checked},
                    {"s", start},
                    {"b", confirmed},
                    {"x", x},
                    {"t", told},
                    {"n", names},
                    {"o", own ? own->toJson() : base::Json(nullptr)}};
}

NameBook NameBook::fromJson(const base::Json& value, std::int64_t now) {
  NameBook book;
  if (!value.is_object()) return book;
  readTimes(value, "c", now, book.checked);
  readTimes(value, "s", now, book.start);
  readTimes(value, "t", now, book.told);
  readTimes(value, "b", now, book.confirmed);
  if (auto x = value.find("x"); x != value.end() && x->is_object())
    for (const auto& [id, item] : x->items())
      if (auto change = NameChange::fromJson(item)) book.changes[id] = *change;
  if (auto n = value.find("n"); n != value.end() && n->is_object())
    for (const auto& [id, name] : n->items())
      if (name.is_string()) book.names[id] = name.get<std::string>();
  if (auto o = value.find("o"); o != value.end()) book.own = NameChange::fromJson(*o);
  return book;
}

}  // namespace net
