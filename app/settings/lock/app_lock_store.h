#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/task.h"

namespace settings {

// Where the lock record's text lives. Writing the empty text removes the record.
class AppLockStore {
 public:
  virtual ~AppLockStore() = default;
  virtual base::Task<std::optional<std::string>> read() = 0;
  virtual base::Task<void> write(std::string text) = 0;
  virtual std::optional<std::filesystem::path> folder() const = 0;
};

}  // namespace settings
