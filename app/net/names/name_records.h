#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"

namespace net {

enum class NameKind { friendName, none, changed, old, contradicts, told };
std::string nameOf(NameKind kind);

// One notice that a relay gives a watched username to another account.
struct NameChange {
  std::string name;
  std::string id;
  std::int64_t at = 0;
  NameKind kind = NameKind::friendName;
  std::optional<std::string> from;

  base::Json toJson() const;
  static std::optional<NameChange> fromJson(const base::Json& value);
  // name|id|t for a told notice, name|id|o for the others.
  std::string key() const;
};

// What the watch knows of one relay's directory.
struct NameBook {
  std::map<std::string, std::int64_t> checked;
  std::map<std::string, std::int64_t> start;
  std::map<std::string, std::int64_t> confirmed;
  std::map<std::string, NameChange> changes;
  std::map<std::string, std::int64_t> told;
  std::map<std::string, std::string> names;
  std::optional<NameChange> own;

  std::int64_t latest() const;
  base::Json toJson() const;
  static NameBook fromJson(const base::Json& value, std::int64_t now);
};

}  // namespace net
