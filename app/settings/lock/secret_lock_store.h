#pragma once

#include "app/settings/lock/app_lock_store.h"

namespace core {
class Sms;
}

namespace settings {

// The platform's secret store behind the facade, under "app_lock".
class SecretLockStore : public AppLockStore {
 public:
  explicit SecretLockStore(core::Sms& sms);
  base::Task<std::optional<std::string>> read() override;
  base::Task<void> write(std::string text) override;
  std::optional<std::filesystem::path> folder() const override { return std::nullopt; }

 private:
  core::Sms& sms_;
};

}  // namespace settings
