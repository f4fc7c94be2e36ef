#pragma once

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "base/stream.h"

namespace core {
class AppState;
}
namespace me {
class Me;
}
namespace net {
class Account;
}

namespace desktop {

// The welcome's profile over the app's own profile service and its account.
class AppWelcomeProfile : public WelcomeProfile {
 public:
  AppWelcomeProfile(me::Me& me, net::Account& account);

  void wake() override;
  bool greeted() const override;
  std::optional<std::string> username() const override;
  std::string displayName() const override;
  base::Task<void> claimUsername(std::string name) override;
  base::Task<void> setDisplayName(std::string name) override;
  std::optional<std::string> accountAddress() const override;
  net::AccountDraft draft() override;
  base::Task<bool> createWithoutPassword(net::AccountDraft draft) override;
  std::shared_ptr<settings::AccountSeam> accountScreens() override;

 private:
  me::Me& me_;
  net::Account& account_;
  core::Notifier::Listening meChanges_;
  base::Subscription accountChanges_;
  std::shared_ptr<settings::AccountSeam> screens_;
};

}  // namespace desktop
