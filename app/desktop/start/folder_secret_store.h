#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/desktop/platform/secret_store.h"

namespace desktop {

// The keyring is one per user, but every data folder is an account of its own: secrets of a folder other
// than the default one are kept under names marked with that folder, so a second window never reads or
// overwrites the first one's words and keys.
class FolderSecretStore : public SecretStore {
 public:
  FolderSecretStore(std::shared_ptr<SecretStore> inner, const std::filesystem::path& folder);

  base::Task<std::optional<std::string>> read(std::string account) override;
  base::Task<bool> write(std::string account, std::string value) override;
  base::Task<void> remove(std::string account) override;

  // The suffix of a folder's names: "@" and 16 hex digits of the hash of its path.
  static std::string markOf(const std::filesystem::path& folder);

 private:
  std::shared_ptr<SecretStore> inner_;
  std::string mark_;
};

}  // namespace desktop
