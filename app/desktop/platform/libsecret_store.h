#pragma once

#include <filesystem>
#include <memory>

#include "app/desktop/platform/secret_store.h"

namespace desktop {

// The desktop's keyring through the Secret Service (libsecret), under the app's own schema with the account
// name as the one attribute.
class LibsecretStore : public SecretStore {
 public:
  base::Task<std::optional<std::string>> read(std::string account) override;
  base::Task<bool> write(std::string account, std::string value) override;
  base::Task<void> remove(std::string account) override;

  // Whether a Secret Service answers at all: a lookup that ends without an error, found or not, within
  // a few seconds.
  static base::Task<bool> answers();
};

// The store the desktop uses: the keyring when a Secret Service answers, else private files in
// `<dataFolder>/secrets`.
base::Task<std::shared_ptr<SecretStore>> desktopSecretStore(std::filesystem::path dataFolder);

}  // namespace desktop
