#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/net/account/account_backup.h"
#include "app/net/account/me_store.h"

namespace net {

// The account's door to the app's own data: what a backup carries and what a sign-in writes back.
// The profile lives in the settings ("me_username", "me_display", "me_bio", "kept_key", "circles"); the
// people list and pairing belong to services that fill the hooks below, and answer "none" until they do.
class AppAccountProfiles {
 public:
  // The accepted friends, each in its stored form; none until the people service fills it.
  std::function<std::vector<base::Json>()> friends;
  // Keeps the backup's friends as the people list.
  std::function<void(const std::vector<base::Json>&)> keepFriends;
  // Merges friends from the account; gives how many were added.
  std::function<int(const std::vector<base::Json>&)> takeFriends;
  // Whether the desktop works through a paired phone; not paired until the facade tells.
  std::function<bool()> paired;
  // The host name, for the device's name on the account.
  std::function<std::string()> hostName;

  // store is null while the account has only its in-memory settings.
  AccountBackup fill(const AccountBackup& backup, const MeStore* store) const;
  void apply(const AccountBackup& backup, MeStore* store) const;
  void takeIn(const AccountBackup& backup, MeStore* store) const;
  bool fresh(const MeStore& store) const;
  std::string deviceName() const;
};

}  // namespace net
