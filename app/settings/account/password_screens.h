#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/settings/account/account_seam.h"
#include "engine/ui/component.h"

namespace settings {

// Why a new password and its repetition will not do, or nothing when they will.
std::optional<std::string> newPasswordProblem(const std::string& password, const std::string& again);

// Shows the account's recovery words again once the password has opened them; an account whose password
// the app made itself shows them at once.
class ShowWordsScreen : public engine::ui::StatefulComponent {
 public:
  explicit ShowWordsScreen(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

// Sets the first password of an account that has none of the user's own, or changes the password; the
// backup is sealed again with it.
class ChangePasswordScreen : public engine::ui::StatefulComponent {
 public:
  explicit ChangePasswordScreen(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

}  // namespace settings
