#pragma once

// A profile and account in memory for the welcome's tests: claims and account making answer as told.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "app/net/account/account_error.h"
#include "app/settings/account/tests/account_test_support.h"
#include "base/failure.h"

namespace desktop::testing {

class FakeWelcomeProfile : public WelcomeProfile {
 public:
  void wake() override { ++wakes; }
  bool greeted() const override { return hello; }
  std::optional<std::string> username() const override { return name; }
  std::string displayName() const override { return display; }
  base::Task<void> claimUsername(std::string wanted) override {
    claims.push_back(wanted);
    if (claimRefusal) throw zelko::Failure(*claimRefusal);
    name = wanted;
    notifyListeners();
    co_return;
  }
  base::Task<void> setDisplayName(std::string value) override {
    display = value;
    co_return;
  }
  std::optional<std::string> accountAddress() const override { return address; }
  net::AccountDraft draft() override { return settings::testing::placeholderDraft(); }
  base::Task<bool> createWithoutPassword(net::AccountDraft made) override {
    ++creates;
    if (accountRefusal) throw net::AccountError(*accountRefusal);
    if (accountBreaks) throw std::runtime_error("socket closed");
    address = made.address;
    notifyListeners();
    co_return false;
  }
  std::shared_ptr<settings::AccountSeam> accountScreens() override { return screens; }

  void hear() {
    hello = true;
    notifyListeners();
  }

  bool hello = false;
  std::optional<std::string> name;
  std::string display;
  std::optional<std::string> address;
  std::optional<std::string> claimRefusal;
  std::optional<std::string> accountRefusal;
  bool accountBreaks = false;
  int wakes = 0, creates = 0;
  std::vector<std::string> claims;
  std::shared_ptr<settings::testing::FakeAccount> screens =
      std::make_shared<settings::testing::FakeAccount>();
};

}  // namespace desktop::testing
