#pragma once

#include "app/desktop/platform/secret_store.h"

namespace core {
class Sms;
}

namespace services {

// The platform's secret store behind the facade, as a SecretStore: what the running backend keeps
// (keyring, or its own private files) under the given name.
class FacadeSecretStore : public desktop::SecretStore {
 public:
  explicit FacadeSecretStore(core::Sms& sms);
  base::Task<std::optional<std::string>> read(std::string account) override;
  base::Task<bool> write(std::string account, std::string value) override;
  base::Task<void> remove(std::string account) override;

 private:
  core::Sms& sms_;
};

}  // namespace services
