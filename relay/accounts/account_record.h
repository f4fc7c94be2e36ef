#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace relay {

// One device on an account's list, as the devices read it back.
struct AccountDeviceEntry {
  std::string d, h, n, p;
  std::int64_t at = 0;
  std::int64_t seen = 0;

  base::OrderedJson toJson() const;
  static std::optional<AccountDeviceEntry> fromJson(const base::Json& json);
};

// What an account-keeping relay holds for one account address: the two sealed backups and the password
// verifier, the network identity bound to it, its devices, the signed removals it was sent, a move to
// other keys, and the time of the last signed request it took (older ones are replays).
struct AccountRecord {
  std::string address;  // lower-case "0x" form
  std::string id, key;
  std::string pw, seed, pwv;
  base::OrderedJson kdf;
  std::vector<AccountDeviceEntry> devices;
  base::OrderedJson removed = base::OrderedJson::object();  // device id -> {"body", "sig"}
  base::OrderedJson moved;                                  // {"move": statement} once moved
  base::OrderedJson wasnt;                                  // {"d", "at"} when a device said it wasn't them
  std::int64_t lastAt = 0;

  bool exists() const { return !pw.empty() || !devices.empty(); }
  const AccountDeviceEntry* device(const std::string& d) const;

  base::OrderedJson toJson() const;
  static std::optional<AccountRecord> fromJson(const base::Json& json);
};

}  // namespace relay
