#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/net/account/account_backup.h"
#include "app/net/account/me_store.h"
#include "base/task.h"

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
  // Whether the desktop runs standalone (no phone).
  std::function<bool()> standalone;

  // The services a sign-out stops or wipes, each filled by its own service; an empty one is skipped.
  struct Services {
    std::function<base::Task<void>()> flushAnalytics;
    std::function<bool()> hasPush;
    std::function<void()> dropPush;
    std::function<base::Task<void>()> shutdownNet;
    std::function<void()> wipeForwardSecrecy;
    std::function<void()> wipeCircleKeys;
    std::function<void()> wipeP2p;
    std::function<void()> relayHostSignedOut;
    std::function<void()> wipeLedger;
    std::function<std::vector<std::string>()> ledgerSettings;
    std::function<void()> forgetRoutes;
    std::function<void()> wipeNameWatch;
    std::function<void()> wipeFilesStore;
    std::function<base::Task<void>()> signOutInboxes;
    // The desktop's data folder, when known.
    std::function<std::string()> dataFolder;
    std::function<std::vector<std::string>()> helperNetworks;
  } services;

  // store is null while the account has only its in-memory settings.
  AccountBackup fill(const AccountBackup& backup, const MeStore* store) const;
  void apply(const AccountBackup& backup, MeStore* store) const;
  void takeIn(const AccountBackup& backup, MeStore* store) const;
  bool fresh(const MeStore& store) const;
  std::string deviceName() const;
  base::Task<void> stopAll() const;
  void forget(MeStore* store) const;
  base::Task<void> wipe() const;
};

}  // namespace net
