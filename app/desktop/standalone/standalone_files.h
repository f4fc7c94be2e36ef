#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/platform/secret_store.h"
#include "base/task.h"

namespace desktop {

// Everything of a computer's own account without a phone, on disk: the store file, the network identity
// and the secrets features keep apart from settings. Identity and secrets go to the key store first and to
// owner-only files in the folder only when the key store does not take them.
class StandaloneFiles {
 public:
  static constexpr const char* kState = "standalone.json";
  static constexpr const char* kIdentity = "identity.key";
  static constexpr const char* kSecretNames = "secret-names.json";
  static constexpr const char* kIdentityAccount = "standalone-identity";
  static constexpr const char* kSecretAccount = "standalone-secret-";

  // `folder` is "<data folder>/standalone"; `keys` none means no key store answers. Earlier builds kept
  // the store under `systemTemp` (the system's temporary folder): see misplaced().
  explicit StandaloneFiles(std::filesystem::path folder, std::shared_ptr<SecretStore> keys = nullptr,
                           std::filesystem::path systemTemp = std::filesystem::temp_directory_path());

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path misplaced() const;

  // Makes the folder, first taking over a store that an earlier build left in the misplaced folder.
  void open();
  std::optional<std::string> readState() const;
  // Owner-only and whole: a reader sees the old store or the new, never a part.
  void writeState(const std::string& text) const;
  // Moves an unreadable store aside under a name no other file has; the new name, or none without a store.
  std::optional<std::filesystem::path> unreadableState() const;

  base::Task<std::optional<std::string>> readIdentity();
  base::Task<void> writeIdentity(std::string text, bool imported = false);
  base::Task<std::optional<std::string>> readSecret(std::string name);
  base::Task<void> writeSecret(std::string name, std::string value);
  base::Task<void> deleteSecret(std::string name);
  base::Task<void> wipe();

  // The file name part of a secret: lower-case letters, digits and underscores only.
  static std::string cleanName(const std::string& name);
  // Whether a wipe deletes a folder entry of this name.
  static bool wipes(const std::string& name);

 private:
  std::filesystem::path secretFile(const std::string& name) const;
  std::vector<std::string>& names();
  base::Task<std::optional<std::string>> keyRead(std::string account);
  base::Task<bool> keyWrite(std::string account, std::string value);
  base::Task<void> keyDelete(std::string account);

  std::filesystem::path folder_;
  std::shared_ptr<SecretStore> keys_;
  std::filesystem::path systemTemp_;
  std::optional<std::vector<std::string>> names_;
};

}  // namespace desktop
