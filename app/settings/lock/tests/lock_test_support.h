#pragma once

// A lock over memory with cheap Argon2 parameters, for the screens' tests.

#include <memory>

#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/pin_hash.h"
#include "base/bytes.h"

namespace settings::testing {

class MemoryLockStore : public AppLockStore {
 public:
  base::Task<std::optional<std::string>> read() override { co_return text; }
  base::Task<void> write(std::string next) override {
    if (refusing) throw std::runtime_error("refused");
    text = next.empty() ? std::nullopt : std::optional<std::string>(next);
    co_return;
  }
  std::optional<std::filesystem::path> folder() const override { return shownFolder; }

  std::optional<std::string> text;
  std::optional<std::filesystem::path> shownFolder;
  bool refusing = false;
};

inline LockRecord cheapRecord(const std::string& pin, std::int64_t after = 60) {
  const base::Bytes salt(16, 7);
  LockRecord record;
  record.salt = base::toHex(salt);
  record.hash = base::toHex(base::runUntilDone(PinHash::of(pin, salt, 64, 1)));
  record.m = 64;
  record.t = 1;
  record.after = after;
  return record;
}

// Installs a lock as the shared instance; with a record it starts locked.
inline std::shared_ptr<AppLock> installLock(std::shared_ptr<MemoryLockStore> store, base::Clock& clock,
                                            std::optional<LockRecord> record) {
  if (record) store->text = record->text();
  auto lock = std::make_shared<AppLock>(store, nullptr, &clock);
  base::runUntilDone(lock->load());
  AppLock::setInstance(lock);
  return lock;
}

}  // namespace settings::testing
