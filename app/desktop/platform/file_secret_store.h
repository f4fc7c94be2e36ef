#pragma once

#include <filesystem>

#include "app/desktop/platform/secret_store.h"

namespace desktop {

// The fallback where no Secret Service answers: one file per account in a private folder (0700) of the
// data folder, each written whole and readable by the owner alone (0600). Anyone who can read the user's
// files can read these; the README says so.
class FileSecretStore : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path folder);

  base::Task<std::optional<std::string>> read(std::string account) override;
  base::Task<bool> write(std::string account, std::string value) override;
  base::Task<void> remove(std::string account) override;

  // The file of an account: its name in hexadecimal, so no account name can steer the path.
  std::filesystem::path fileOf(const std::string& account) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace desktop
