#include "relay/accounts/account_record.h"

namespace relay {

namespace {

std::string text(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::int64_t number(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

base::OrderedJson ordered(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  return it == json.end() ? base::OrderedJson() : base::OrderedJson::parse(it->dump());
}

}  // namespace

base::OrderedJson AccountDeviceEntry::toJson() const {
  base::OrderedJson json;
  json["d"] = d;
  json["h"] = h;
  json["n"] = n;
  json["p"] = p;
  json["at"] = at;
  json["seen"] = seen;
  return json;
}

std::optional<AccountDeviceEntry> AccountDeviceEntry::fromJson(const base::Json& json) {
  if (!json.is_object() || text(json, "d").empty()) return std::nullopt;
  return AccountDeviceEntry{text(json, "d"), text(json, "h"),    text(json, "n"),
                            text(json, "p"), number(json, "at"), number(json, "seen")};
}

const AccountDeviceEntry* AccountRecord::device(const std::string& d) const {
  for (const auto& entry : devices)
    if (entry.d == d) return &entry;
  return nullptr;
}

void AccountRecord::took(const std::string& bodyHash, std::int64_t at, std::int64_t now,
                         std::int64_t window) {
  for (auto it = recent.begin(); it != recent.end();) {
    if (!it->is_number_integer() || it->get<std::int64_t>() < now - window)
      it = recent.erase(it);
    else
      ++it;
  }
  recent[bodyHash] = at;
}

base::OrderedJson AccountRecord::toJson() const {
  base::OrderedJson json;
  json["address"] = address;
  json["id"] = id;
  json["key"] = key;
  json["pw"] = pw;
  json["seed"] = seed;
  json["pwv"] = pwv;
  json["kdf"] = kdf;
  json["devices"] = base::OrderedJson::array();
  for (const auto& entry : devices)
    json["devices"].push_back(entry.toJson());
  json["removed"] = removed;
  json["moved"] = moved;
  json["wasnt"] = wasnt;
  json["recent"] = recent;
  return json;
}

std::optional<AccountRecord> AccountRecord::fromJson(const base::Json& json) {
  if (!json.is_object() || text(json, "address").empty()) return std::nullopt;
  AccountRecord record;
  record.address = text(json, "address");
  record.id = text(json, "id");
  record.key = text(json, "key");
  record.pw = text(json, "pw");
  record.seed = text(json, "seed");
  record.pwv = text(json, "pwv");
  record.kdf = ordered(json, "kdf");
  if (const auto it = json.find("devices"); it != json.end() && it->is_array())
    for (const auto& item : *it)
      if (auto entry = AccountDeviceEntry::fromJson(item)) record.devices.push_back(*entry);
  record.removed = ordered(json, "removed");
  if (!record.removed.is_object()) record.removed = base::OrderedJson::object();
  record.moved = ordered(json, "moved");
  record.wasnt = ordered(json, "wasnt");
  record.recent = ordered(json, "recent");
  if (!record.recent.is_object()) record.recent = base::OrderedJson::object();
  return record;
}

}  // namespace relay
