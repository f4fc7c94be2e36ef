#include "app/settings/lock/secret_lock_store.h"

#include "app/core/facade/sms.h"

namespace settings {

SecretLockStore::SecretLockStore(core::Sms& sms) : sms_(sms) {}

base::Task<std::optional<std::string>> SecretLockStore::read() {
  return sms_.secretRead("app_lock");
}

base::Task<void> SecretLockStore::write(std::string text) {
  return sms_.secretKeep("app_lock", std::move(text));
}

}  // namespace settings
