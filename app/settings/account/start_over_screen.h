#pragma once

#include <memory>

#include "app/settings/account/account_seam.h"
#include "app/settings/account/start_over_model.h"
#include "engine/ui/component.h"

namespace settings {

// The one row that starts over with new keys, or shows how far a start over has got; follows the account.
class StartOverSection : public engine::ui::StatefulComponent {
 public:
  explicit StartOverSection(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

engine::ui::Child startOverSection(std::shared_ptr<AccountSeam> account);

// Gives the account new keys: who is at the device is checked (app lock, password), new words are
// written down and checked, a new password chosen; nothing changes before the last step.
class StartOverScreen : public engine::ui::StatefulComponent {
 public:
  StartOverScreen(std::shared_ptr<AccountSeam> account, StartOverStep step = StartOverStep::what)
      : account(std::move(account)), step(step) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
  StartOverStep step;
};

// How far the recorded start over has got; follows it.
class StartOverProgressScreen : public engine::ui::StatefulComponent {
 public:
  explicit StartOverProgressScreen(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

}  // namespace settings
