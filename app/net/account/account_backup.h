#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"

namespace net {

// The optional values of a backup, by name.
struct AccountBackupNamed {
  std::string mode = "seed";
  std::string username;
  std::string displayName;
  std::string bio;
  std::string keptKey;
  std::vector<base::Json> friends;
  std::vector<base::Json> circles;
  std::optional<std::int64_t> at;  // now when absent
};

// Everything an account's relay keeps for it: the recovery words, the network identity and the profile,
// friends and circles. It travels packed (JSON, gzip) and sealed twice (password key and seed).
struct AccountBackup {
  using Named = AccountBackupNamed;

  AccountBackup(std::vector<std::string> words, std::string identity, Named named);
  AccountBackup(std::vector<std::string> words, std::string identity)
      : AccountBackup(std::move(words), std::move(identity), Named()) {}

  std::vector<std::string> words;
  std::string identity;  // the network identity's private scalar, 64 lowercase hex
  std::string mode;      // "seed" or "bound"
  std::string username;
  std::string displayName;
  std::string bio;
  std::string keptKey;
  std::vector<base::Json> friends;
  std::vector<base::Json> circles;
  std::int64_t at;

  base::OrderedJson toJson() const;
  // Nothing for anything but a readable version-1 record.
  static std::optional<AccountBackup> fromJson(const base::Json& json);

  AccountBackup copyWith(std::vector<base::Json> circles, std::vector<base::Json> friends,
                         std::optional<std::string> username = std::nullopt,
                         std::optional<std::string> displayName = std::nullopt,
                         std::optional<std::string> bio = std::nullopt,
                         std::optional<std::string> keptKey = std::nullopt) const;

  base::Bytes pack() const;
  // Nothing, never an error, for bytes that are not a packed backup.
  static std::optional<AccountBackup> unpack(base::ByteView packed);

  std::string wordsText() const;
};

}  // namespace net
