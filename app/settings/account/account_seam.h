#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/net/account/account_records.h"
#include "base/task.h"

namespace net {
class Account;
}

namespace settings {

// What the account screens ask of the account: the one door, so the screens can be tried over a fake.
class AccountSeam {
 public:
  virtual ~AccountSeam() = default;
  virtual net::AccountDraft draft() = 0;
  // Whether the app has to restart to become the new account; failures throw `net::AccountError`.
  virtual base::Task<bool> create(net::AccountDraft draft, std::string password) = 0;
  // False when the app could not restart itself.
  virtual base::Task<bool> restart() = 0;
  // Signed in with a password the app made itself.
  virtual bool noPasswordYet() = 0;
  virtual base::Task<std::optional<net::Words>> wordsWithoutPassword() = 0;
  virtual base::Task<net::Words> revealWords(std::string password) = 0;
  virtual base::Task<void> setPassword(std::string password) = 0;
  virtual base::Task<void> changePassword(std::string current, std::string password) = 0;

  // The seam over the app's one account.
  static std::shared_ptr<AccountSeam> over(net::Account& account);
};

}  // namespace settings
