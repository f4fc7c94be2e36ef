#include "app/settings/services/facade_secret_store.h"

#include "app/core/facade/sms.h"

namespace services {

FacadeSecretStore::FacadeSecretStore(core::Sms& sms) : sms_(sms) {}

base::Task<std::optional<std::string>> FacadeSecretStore::read(std::string account) {
  try {
    co_return co_await sms_.secretRead(account);
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<bool> FacadeSecretStore::write(std::string account, std::string value) {
  try {
    co_await sms_.secretKeep(account, value);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

base::Task<void> FacadeSecretStore::remove(std::string account) {
  try {
    co_await sms_.secretKeep(account, "");
  } catch (...) {
  }
}

}  // namespace services
