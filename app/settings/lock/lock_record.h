#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace settings {

// The stored app lock: the PIN's Argon2id salt and hash (never the PIN), the lock-after choice, the
// fingerprint-or-face choice, and the wrong tries with the end of their wait, so a restart keeps both.
struct LockRecord {
  std::string salt;  // lowercase hex
  std::string hash;  // lowercase hex
  std::int64_t m = 0;
  std::int64_t t = 0;
  std::int64_t after = 60;
  bool bio = false;
  std::int64_t fails = 0;
  std::int64_t until = 0;  // ms since the epoch; 0 when no wait runs

  LockRecord copyWith(std::optional<std::int64_t> after, std::optional<bool> bio,
                      std::optional<std::int64_t> fails, std::optional<std::int64_t> until) const;
  base::OrderedJson toJson() const;
  // One line of compact JSON, the stored form.
  std::string text() const;
  // None for absent, empty, non-JSON or non-object text and for any broken salt, hash, kdf, m or t rule.
  static std::optional<LockRecord> tryParse(std::optional<std::string_view> text);

  bool operator==(const LockRecord&) const = default;
};

// The lock-after choices in seconds.
bool isLockAfterChoice(std::int64_t seconds);

}  // namespace settings
