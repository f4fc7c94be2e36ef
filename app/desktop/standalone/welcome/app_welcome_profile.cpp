#include "app/desktop/standalone/welcome/app_welcome_profile.h"

#include "app/core/facade/sms.h"
#include "app/net/account/account.h"
#include "app/net/service/net.h"
#include "app/people/me/me.h"
#include "app/settings/account/account_seam.h"

namespace desktop {

AppWelcomeProfile::AppWelcomeProfile(me::Me& me, net::Account& account) : me_(me), account_(account) {
  meChanges_ = me_.listen([this] { notifyListeners(); });
  accountChanges_ = account_.changed().listen([this](const int&) { notifyListeners(); });
}

void AppWelcomeProfile::wake() {
  me_.wake();
}

bool AppWelcomeProfile::greeted() const {
  return me_.ready();
}

std::optional<std::string> AppWelcomeProfile::username() const {
  return me_.username();
}

std::string AppWelcomeProfile::displayName() const {
  return me_.displayName();
}

base::Task<void> AppWelcomeProfile::claimUsername(std::string name) {
  co_await me_.claimUsername(std::move(name));
}

base::Task<void> AppWelcomeProfile::setDisplayName(std::string name) {
  me_.setProfile(std::move(name));
  co_return;
}

std::optional<std::string> AppWelcomeProfile::accountAddress() const {
  return account_.address();
}

net::AccountDraft AppWelcomeProfile::draft() {
  return account_.draft();
}

base::Task<bool> AppWelcomeProfile::createWithoutPassword(net::AccountDraft draft) {
  co_return co_await account_.createWithoutPassword(std::move(draft));
}

std::shared_ptr<settings::AccountSeam> AppWelcomeProfile::accountScreens() {
  if (!screens_)
    screens_ = settings::AccountSeam::over(
        account_, [] { return net::Net::instance().hubUrl(); },
        [] { return core::Sms::instance().paired(); });
  return screens_;
}

}  // namespace desktop
