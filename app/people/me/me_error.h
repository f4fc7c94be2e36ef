#pragma once

#include <string>

#include "base/failure.h"

namespace me {

// Every profile operation fails with this: one sentence for the user, shown unchanged.
class MeError : public zelko::Failure {
 public:
  explicit MeError(const std::string& message) : zelko::Failure(message) {}
  std::string message() const { return what(); }
};

}  // namespace me
