#pragma once

#include <memory>

#include "app/desktop/platform/secret_store.h"
#include "app/settings/lock/app_lock_store.h"

namespace settings {

// "app-lock.json" in the data folder. The record itself goes to the desktop's key store and the file says
// only "keychain"; where the key store refuses it, the file holds the record, readable by the owner alone.
class FolderLockStore : public AppLockStore {
 public:
  FolderLockStore(std::filesystem::path folder, std::shared_ptr<desktop::SecretStore> keys);

  base::Task<std::optional<std::string>> read() override;
  base::Task<void> write(std::string text) override;
  std::optional<std::filesystem::path> folder() const override { return folder_; }

  std::filesystem::path file() const { return folder_ / "app-lock.json"; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<desktop::SecretStore> keys_;
};

}  // namespace settings
