#include "app/settings/lock/lock_record.h"

#include <algorithm>

namespace settings {
namespace {

bool isWholeLowerHex(const base::Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() % 2 != 0) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::int64_t> integerOf(const base::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

std::int64_t countOf(const base::Json& object, const char* key) {
  return std::max<std::int64_t>(0, integerOf(object, key).value_or(0));
}

}  // namespace

bool isLockAfterChoice(std::int64_t seconds) {
  return seconds == 0 || seconds == 60 || seconds == 300 || seconds == 3600;
}

LockRecord LockRecord::copyWith(std::optional<std::int64_t> newAfter, std::optional<bool> newBio,
                                std::optional<std::int64_t> newFails,
                                std::optional<std::int64_t> newUntil) const {
  LockRecord copy = *this;
  if (newAfter) copy.after = *newAfter;
  if (newBio) copy.bio = *newBio;
  if (newFails) copy.fails = *newFails;
  if (newUntil) copy.until = *newUntil;
  return copy;
}

base::OrderedJson LockRecord::toJson() const {
  base::OrderedJson json;
  json["v"] = 1;
  json["kdf"] = "argon2id";
  json["salt"] = salt;
  json["hash"] = hash;
  json["m"] = m;
  json["t"] = t;
  json["after"] = after;
  json["bio"] = bio;
  json["fails"] = fails;
  json["until"] = until;
  return json;
}

std::string LockRecord::text() const {
  return base::compact(toJson());
}

std::optional<LockRecord> LockRecord::tryParse(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  auto parsed = base::parseJson(*text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const base::Json& json = *parsed;
  auto kdf = json.find("kdf");
  if (kdf == json.end() || *kdf != "argon2id") return std::nullopt;
  auto salt = json.find("salt");
  auto hash = json.find("hash");
  if (salt == json.end() || !isWholeLowerHex(*salt)) return std::nullopt;
  if (hash == json.end() || !isWholeLowerHex(*hash)) return std::nullopt;
  auto m = integerOf(json, "m");
  auto t = integerOf(json, "t");
  if (!m || *m < 8 || !t || *t < 1) return std::nullopt;

  LockRecord record;
  record.salt = salt->get<std::string>();
  record.hash = hash->get<std::string>();
  record.m = *m;
  record.t = *t;
  auto after = integerOf(json, "after");
  record.after = after && isLockAfterChoice(*after) ? *after : 60;
  record.bio = base::readTrue(json, "bio");
  record.fails = countOf(json, "fails");
  record.until = countOf(json, "until");
  return record;
}

}  // namespace settings
