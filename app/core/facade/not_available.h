#pragma once

#include <string>

#include "base/failure.h"

namespace core {

// What a backend answers to a call that it has no service for (the phone's own texts and services on a
// computer, or services not running yet).
class NotAvailable : public zelko::Failure {
 public:
  explicit NotAvailable(const std::string& method)
      : zelko::Failure("This isn't available on this computer"), method_(method) {}
  const std::string& method() const { return method_; }

 private:
  std::string method_;
};

}  // namespace core
