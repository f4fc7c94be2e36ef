#pragma once

#include "base/task.h"

namespace settings {

// The device's fingerprint-or-face side. This desktop has none: the default answers false and keeps
// nothing, so the biometric choices never show here.
class AppLockPlatform {
 public:
  virtual ~AppLockPlatform() = default;
  virtual base::Task<bool> canBiometric() { co_return false; }
  virtual base::Task<bool> askBiometric() { co_return false; }
  virtual base::Task<void> setInUse(bool) { co_return; }
};

}  // namespace settings
