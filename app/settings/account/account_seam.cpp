#include "app/settings/account/account_seam.h"

#include "app/net/account/account.h"

namespace settings {

namespace {

class AccountOver : public AccountSeam {
 public:
  explicit AccountOver(net::Account& account) : account_(account) {}
  net::AccountDraft draft() override { return account_.draft(); }
  base::Task<bool> create(net::AccountDraft draft, std::string password) override {
    return account_.create(std::move(draft), std::move(password));
  }
  base::Task<bool> restart() override { return account_.restart(); }
  bool noPasswordYet() override { return account_.noPasswordYet(); }
  base::Task<std::optional<net::Words>> wordsWithoutPassword() override {
    return account_.wordsWithoutPassword();
  }
  base::Task<net::Words> revealWords(std::string password) override {
    return account_.revealWords(std::move(password));
  }
  base::Task<void> setPassword(std::string password) override {
    return account_.setPassword(std::move(password));
  }
  base::Task<void> changePassword(std::string current, std::string password) override {
    return account_.changePassword(std::move(current), std::move(password));
  }

 private:
  net::Account& account_;
};

}  // namespace

std::shared_ptr<AccountSeam> AccountSeam::over(net::Account& account) {
  return std::make_shared<AccountOver>(account);
}

}  // namespace settings
