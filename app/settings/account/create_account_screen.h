#pragma once

#include <memory>
#include <optional>

#include "app/net/account/account_records.h"
#include "app/settings/account/account_seam.h"
#include "app/settings/account/create_account_model.h"
#include "engine/ui/component.h"

namespace settings {

// Makes a new account: a password, the twelve words, the check that they were written down, the wait
// while the backup is sealed, and the address. In words-later mode the account exists already and the
// screen only shows its words and records whether they were written down.
class CreateAccountScreen : public engine::ui::StatefulComponent {
 public:
  CreateAccountScreen(std::shared_ptr<AccountSeam> account, CreateStep start = CreateStep::password,
                      std::optional<net::AccountDraft> draft = std::nullopt, bool wordsLater = false)
      : account(std::move(account)), start(start), draft(std::move(draft)), wordsLater(wordsLater) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::shared_ptr<AccountSeam> account;
  CreateStep start;
  std::optional<net::AccountDraft> draft;
  bool wordsLater;
  std::function<unsigned()> seed;  // tests fix the shuffles
};

}  // namespace settings
