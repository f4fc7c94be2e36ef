#pragma once

// The relay's own P-256 key: its private scalar kept in relay-key.json (owner-only), its id derived from
// the public key, so a new key is a new name among relays.

#include <filesystem>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace relay {

struct RelayKey {
  base::Bytes scalar;  // 32 bytes, 1..n-1
  base::Bytes key;     // 33-byte compressed public key
  std::string id;      // hex of the first 16 bytes of the key's SHA-256

  // Reads the key file in the folder, or makes a new key and writes it. A broken file is moved aside.
  // Never fails: problems go to standard error, and without a writable file the key lives in memory only.
  static RelayKey load(const std::optional<std::filesystem::path>& folder, std::int64_t now);
  ~RelayKey();
};

}  // namespace relay
