#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace doviridaz {

// One profile link a person shows: its label and its address.
struct OwnLink {
  std::string label;
  std::string address;
};

// One known person and where they stand with this user. The stored and the wire form are the same JSON;
// the reader never fails on a field, only on an entry with no username, id or key.
struct Buddy {
  std::string username;
  std::optional<base::OrderedJson> home;  // the signed home record as it came, in its order
  std::string id;
  std::string key;
  std::string name;
  std::string bio;
  std::string picture;
  std::string status;
  std::vector<std::pair<std::string, std::string>> links;  // network -> handle, in order
  std::string state = "yes";
  std::int64_t at = 0;
  base::OrderedJson cosmetics = base::OrderedJson::object();  // worn as received; empty when none
  std::string banner;
  std::vector<OwnLink> own;
  std::vector<std::string> formerIds;
  std::string check;

  base::OrderedJson toJson() const;
  static std::optional<Buddy> fromJson(const base::OrderedJson& value);

  // Replacements for copyWith; a field left empty keeps the old value, so a copy never clears `home`.
  struct Changes {
    std::optional<std::string> username{};
    std::optional<base::OrderedJson> home{};
    std::optional<std::string> id{};
    std::optional<std::string> key{};
    std::optional<std::string> name{};
    std::optional<std::string> bio{};
    std::optional<std::string> picture{};
    std::optional<std::string> status{};
    std::optional<std::vector<std::pair<std::string, std::string>>> links{};
    std::optional<std::string> state{};
    std::optional<base::OrderedJson> cosmetics{};
    std::optional<std::string> banner{};
    std::optional<std::vector<OwnLink>> own{};
    std::optional<std::string> check{};
  };
  Buddy copyWith(const Changes& changes) const;

  // The name to show: the display name, else the username, without leading "@".
  std::string shown() const;

  bool operator==(const Buddy&) const = default;
};

inline bool operator==(const OwnLink& a, const OwnLink& b) {
  return a.label == b.label && a.address == b.address;
}

// Lower-cased, trimmed, without leading "@": how handles are compared.
std::string tidyBuddyHandle(std::string_view text);

}  // namespace doviridaz
