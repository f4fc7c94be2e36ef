#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/bytes.h"
#include "base/json.h"

namespace net {

// One device's published prekey, attached to the envelopes it sends.
struct FsBundle {
  std::string device;    // 32 hex characters
  std::string prekeyId;  // 8 hex characters
  base::Bytes key;       // 33-byte compressed P-256 public key
  std::int64_t made = 0;
  std::optional<base::Bytes> q;  // 1184-byte ML-KEM-768 encapsulation key
  std::set<std::string> held;    // prekey ids of the recipient's devices whose ML-KEM keys the sender holds
  bool wantsPq = false;
  std::optional<std::string> replaces;  // the device this one replaced

  base::OrderedJson toJson() const;
  // nullopt unless the id, prekey id, key and made time are well formed; a bad "q", "h" entry or "r" is
  // dropped without refusing the bundle.
  static std::optional<FsBundle> fromJson(const base::Json& json);

  // The same preference, held set and ML-KEM key.
  static bool samePq(const FsBundle& a, const FsBundle& b);
  FsBundle withPq(std::set<std::string> held, std::optional<base::Bytes> q, bool wantsPq) const;

  bool operator==(const FsBundle&) const = default;
};

// Whether text is exactly n lowercase hex digits.
bool isLowerHex(std::string_view text, std::size_t n);

}  // namespace net
