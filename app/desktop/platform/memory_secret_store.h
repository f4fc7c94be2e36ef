#pragma once

#include <map>

#include "app/desktop/platform/secret_store.h"

namespace desktop {

// Secrets held in memory for the run of a test. `refuse` makes it answer as a keyring that is not there.
class MemorySecretStore : public SecretStore {
 public:
  base::Task<std::optional<std::string>> read(std::string account) override;
  base::Task<bool> write(std::string account, std::string value) override;
  base::Task<void> remove(std::string account) override;

  void refuse(bool on) { refusing_ = on; }
  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string> entries_;
  bool refusing_ = false;
};

}  // namespace desktop
