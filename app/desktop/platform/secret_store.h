#pragma once

#include <optional>
#include <string>

#include "base/task.h"

namespace desktop {

// Where the desktop keeps secrets by account name (pairing keys, the own identity, the app-lock record).
// Every operation absorbs its own failures, so a missing keyring makes a feature fall back rather than
// fail: read answers none, write answers false, remove completes in every case.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual base::Task<std::optional<std::string>> read(std::string account) = 0;
  // True when the store took the value.
  virtual base::Task<bool> write(std::string account, std::string value) = 0;
  virtual base::Task<void> remove(std::string account) = 0;
};

}  // namespace desktop
