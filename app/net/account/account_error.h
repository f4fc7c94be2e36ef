#pragma once

#include <string>

#include "base/failure.h"

namespace net {

// A failed account operation; the message is a whole sentence the account screens show as it is.
class AccountError : public zelko::Failure {
 public:
  explicit AccountError(const std::string& message) : zelko::Failure(message) {}
};

// No account has that username.
class AccountNotFound : public AccountError {
 public:
  using AccountError::AccountError;
};

// The account wants a code texted to its number.
class AccountNeedsCode : public AccountError {
 public:
  using AccountError::AccountError;
};

// The relay did not answer in time; some requests are sent once more on it.
class AccountUnanswered : public AccountError {
 public:
  using AccountError::AccountError;
};

}  // namespace net
