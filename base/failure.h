#pragma once

#include <stdexcept>
#include <string>

namespace zelko {

// An operation that fails with one of the system's sentences throws this, carrying the sentence as shown.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& sentence) : std::runtime_error(sentence) {}
  const char* sentence() const noexcept { return what(); }
};

}  // namespace zelko
