#pragma once

#include <memory>

#include "app/settings/account/account_seam.h"
#include "engine/ui/component.h"

namespace settings {

// The devices signed in on the account, as the relay keeps them; any but this one can be removed.
class DevicesScreen : public engine::ui::StatefulComponent {
 public:
  explicit DevicesScreen(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

// Puts the account on the relay in use again from this device, when that relay does not hold it.
class ListHereAgainScreen : public engine::ui::StatefulComponent {
 public:
  explicit ListHereAgainScreen(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

}  // namespace settings
