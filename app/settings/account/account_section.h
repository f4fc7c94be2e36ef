#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/settings/account/account_seam.h"
#include "engine/ui/component.h"

namespace settings {

// The "Account" section of the settings pane about the user: rebuilt whenever the account, its key moves
// or its stranger list change.
class AccountSection : public engine::ui::StatefulComponent {
 public:
  explicit AccountSection(std::shared_ptr<AccountSeam> account) : account(std::move(account)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AccountSeam> account;
};

engine::ui::Child accountSection(std::shared_ptr<AccountSeam> account);

// The sign-out confirmation. `shown` tells whether the asking view is still on screen when the account
// answers that the app could not restart itself; `closed` hears the sheet go either way.
void askSignOut(engine::ui::BuildContext& context, std::shared_ptr<AccountSeam> account,
                std::weak_ptr<int> shown, std::function<void()> closed = {});
// The confirmation that a key move was not the user's.
void askWasntMe(engine::ui::BuildContext& context, std::shared_ptr<AccountSeam> account,
                std::weak_ptr<int> shown);

// The address row's trailing control: puts the whole address on the clipboard.
class AddressCopyButton : public engine::ui::StatefulComponent {
 public:
  explicit AddressCopyButton(std::string address) : address(std::move(address)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::string address;
};

}  // namespace settings
