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
// other keys, and the signed requests it took within the last minutes (their hash and time), so that
// none of them is taken twice.
struct AccountRecord {
  std::string address;  // lower-case "0x" form
  std::string id, key;
  std::string pw, seed, pwv;
  base::OrderedJson kdf;
  std::vector<AccountDeviceEntry> devices;
  base::OrderedJson removed = base::OrderedJson::object();  // device id -> {"body", "sig"}
  base::OrderedJson moved;                                  // {"move": statement} once moved
  base::OrderedJson wasnt;                                  // {"d", "at"} when a device said it wasn't them
  base::OrderedJson recent = base::OrderedJson::object();   // SHA-256 of a signed body -> its "at"

  bool exists() const { return !pw.empty() || !devices.empty(); }
  const AccountDeviceEntry* device(const std::string& d) const;
  bool took(const std::string& bodyHash) const { return recent.contains(bodyHash); }
  // Remembers a signed request taken now, and forgets those older than the window (no longer accepted
  // anyway).
  void took(const std::string& bodyHash, std::int64_t at, std::int64_t now, std::int64_t window);

  base::OrderedJson toJson() const;
  static std::optional<AccountRecord> fromJson(const base::Json& json);
};

}  // namespace relay
