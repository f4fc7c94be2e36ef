#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "app/net/account/account_records.h"
#include "base/task.h"

namespace settings {
class AccountSeam;
}

namespace desktop {

// What the welcome asks of the own profile and of the account. It notifies whenever the profile changes
// (a username kept, the directory's greeting heard). Claiming fails with an exception whose text is the
// sentence to show; making the account fails with `net::AccountError` for refusals the user can read.
class WelcomeProfile : public core::Notifier {
 public:
  // Wakes the profile: it greets the relay directory when connected and not yet greeted.
  virtual void wake() = 0;
  // Whether the relay directory's greeting has been heard.
  virtual bool greeted() const = 0;
  virtual std::optional<std::string> username() const = 0;
  virtual std::string displayName() const = 0;
  virtual base::Task<void> claimUsername(std::string name) = 0;
  virtual base::Task<void> setDisplayName(std::string name) = 0;

  virtual std::optional<std::string> accountAddress() const = 0;
  virtual net::AccountDraft draft() = 0;
  virtual base::Task<bool> createWithoutPassword(net::AccountDraft draft) = 0;
  // The account as the account screens (sign-in, recovery words) take it.
  virtual std::shared_ptr<settings::AccountSeam> accountScreens() = 0;
};

}  // namespace desktop
