#pragma once

#include <memory>
#include <string>

#include "app/settings/account/account_seam.h"
#include "engine/ui/component.h"

namespace settings {

// Makes this device an existing account: with the username and password (and a texted code when the
// account has a verified number) or with the recovery words; words whose backup the relay lacks ask for
// a new password so a backup is kept again.
class SignInScreen : public engine::ui::StatefulComponent {
 public:
  SignInScreen(std::shared_ptr<AccountSeam> account, std::string username = {})
      : account(std::move(account)), username(std::move(username)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
  std::string username;
};

}  // namespace settings
