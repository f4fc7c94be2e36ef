#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "app/settings/lock/app_lock_platform.h"
#include "app/settings/lock/app_lock_store.h"
#include "app/settings/lock/lock_record.h"
#include "base/clock.h"
#include "base/task.h"

namespace core {
class AppState;
}
namespace desktop {
class SecretStore;
}

namespace settings {

// Keeps the app behind a PIN: holds the lock record, decides when the app locks (at start, after the time
// away, on demand) and when it opens, and checks every PIN of the app, so wrong tries of all screens share
// one growing wait. The record keeps the wrong tries and the end of the wait, and each wrong try is on disk
// before it is answered, so neither a restart nor killing the app resets them.
class AppLock : public core::Notifier, public std::enable_shared_from_this<AppLock> {
 public:
  explicit AppLock(std::shared_ptr<AppLockStore> store, std::shared_ptr<AppLockPlatform> platform = nullptr,
                   base::Clock* clock = nullptr);

  // The shared instance; made on first use with the facade's secret store.
  static AppLock& instance();
  static std::shared_ptr<AppLock> shared();
  static void setInstance(std::shared_ptr<AppLock> lock);

  struct Start {
    std::optional<std::filesystem::path> folder;
    std::shared_ptr<desktop::SecretStore> keys;  // the key store of the folder's record
    bool standalone = false;
  };
  static base::Task<void> start(core::AppState& state, Start how);

  base::Task<void> load();
  base::Task<bool> check(std::string pin);
  std::chrono::milliseconds wait() const;
  static std::string waitWords(std::chrono::milliseconds wait);
  base::Task<bool> unlockWith(std::string pin);
  base::Task<bool> unlockWithBiometric();
  base::Task<bool> askBiometric();
  base::Task<bool> askCanBiometric();
  base::Task<void> setPin(std::string pin);
  base::Task<void> setAfter(std::int64_t seconds);
  base::Task<void> setBiometric(bool on);
  base::Task<void> remove();
  void away(bool behind = false);
  void back();
  void checkAway();
  void lockNow();
  void stopTimer();

  const std::optional<LockRecord>& record() const { return record_; }
  bool locked() const { return locked_; }
  bool biometricReady() const { return biometricReady_; }
  bool asking() const { return asking_; }
  AppLockStore& store() const { return *store_; }

  // The wait after `fails` wrong tries in a row.
  static std::chrono::milliseconds waitAfter(std::int64_t fails);

 private:
  std::int64_t limitMs() const;
  base::Task<void> keep(LockRecord record);
  void take(std::optional<LockRecord> record);
  void open();

  std::shared_ptr<AppLockStore> store_;
  std::shared_ptr<AppLockPlatform> platform_;
  base::Clock* clock_;
  std::optional<LockRecord> record_;
  // Counts every replacement of the record, so a check can tell that it was replaced while it hashed.
  std::uint64_t generation_ = 0;
  bool locked_ = false;
  bool biometricReady_ = false;
  std::optional<std::int64_t> awaySince_;  // wall-clock ms, so a clock set back is seen
  bool behind_ = false;
  std::optional<base::Clock::TimerId> awayTimer_;
  bool asking_ = false;
};

}  // namespace settings
