#pragma once

#include <optional>
#include <string>

#include "base/task.h"

namespace net {

// A text store handed to forward secrecy: the platform's secret store, or the app's settings.
class FsStore {
 public:
  virtual ~FsStore() = default;
  // The stored text, or nullopt when the key holds nothing.
  virtual base::Task<std::optional<std::string>> read(std::string key) = 0;
  virtual base::Task<void> write(std::string key, std::string text) = 0;
};

}  // namespace net
