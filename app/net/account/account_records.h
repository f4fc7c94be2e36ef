#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/net/account/account_backup.h"
#include "app/net/sealing/password_key.h"
#include "base/bytes.h"

namespace net {

using Words = std::vector<std::string>;

// The keys recovery words lead to: the BIP-39 seed, the wallet key and its EIP-55 address.
struct AccountKeySet {
  std::string address;
  base::Bytes key;
  base::Bytes seed;
};

// What a password check gives.
struct AccountKeys {
  AccountKeySet keys;
  Words words;
  PasswordKey passwordKey;
};

// A proposed new account.
struct AccountDraft {
  Words words;
  std::string address;
};

// What a sign-in found; nothing is kept on the device until it is finished.
struct AccountRestore {
  std::string address;
  AccountBackup backup;
  std::optional<std::string> sealed;
  bool found = false;
  std::optional<PasswordKey> passwordKey;
};

}  // namespace net
