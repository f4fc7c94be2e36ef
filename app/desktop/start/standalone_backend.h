#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/core/facade/sms_calls.h"
#include "base/task.h"

namespace desktop {

// The backend of a computer without a phone, over its store in "<data folder>/standalone".
class StandaloneBackend {
 public:
  virtual ~StandaloneBackend() = default;
  // Loads the store, trying again as the backend does; fails when it stays unreadable.
  virtual base::Task<void> loadAgain() = 0;
  virtual std::shared_ptr<core::SmsCalls> calls() = 0;
};

class SecretStore;

// Makes the backend over its folder, keeping its secrets in the given store.
using StandaloneMaker = std::function<std::shared_ptr<StandaloneBackend>(
    std::filesystem::path folder, std::shared_ptr<SecretStore> secrets)>;

}  // namespace desktop
