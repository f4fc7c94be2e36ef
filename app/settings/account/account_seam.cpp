#include "app/settings/account/account_seam.h"

#include "app/net/account/account.h"

namespace settings {

namespace {

class AccountOver : public AccountSeam {
 public:
  AccountOver(net::Account& account, std::function<std::string()> relayAddress, std::function<bool()> paired)
      : account_(account), relayAddress_(std::move(relayAddress)), paired_(std::move(paired)) {}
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

  base::Task<net::AccountRestore> signInWithPassword(std::string username, std::string password,
                                                     std::optional<std::string> code,
                                                     std::optional<std::string> number) override {
    return account_.signInWithPassword(std::move(username), std::move(password), std::move(code),
                                       std::move(number));
  }
  base::Task<void> textCode(std::string username, std::string number) override {
    return account_.textCode(std::move(username), std::move(number));
  }
  base::Task<net::AccountRestore> signInWithWords(net::Words words) override {
    return account_.signInWithWords(std::move(words));
  }
  base::Task<bool> wouldChangeIdentity(net::AccountRestore restore) override {
    return account_.wouldChangeIdentity(std::move(restore));
  }
  base::Task<bool> finish(net::AccountRestore restore, std::optional<std::string> password) override {
    return account_.finish(std::move(restore), std::move(password));
  }
  base::Task<std::vector<net::AccountDevice>> devices() override { return account_.devices(); }
  base::Task<std::vector<net::AccountDevice>> removeDevice(std::string id) override {
    return account_.removeDevice(std::move(id));
  }
  base::Task<void> listHereAgain() override { return account_.listHereAgain(); }
  std::optional<std::string> address() override { return account_.address(); }
  std::string relayAddress() override { return relayAddress_ ? relayAddress_() : std::string(); }
  bool paired() override { return paired_ && paired_(); }
  // The phone account file of an adopted computer is not read yet: no phone account is known here.
  std::optional<std::string> phoneAccountAddress() override { return std::nullopt; }

 private:
  net::Account& account_;
  std::function<std::string()> relayAddress_;
  std::function<bool()> paired_;
};

}  // namespace

std::shared_ptr<AccountSeam> AccountSeam::over(net::Account& account,
                                               std::function<std::string()> relayAddress,
                                               std::function<bool()> paired) {
  return std::make_shared<AccountOver>(account, std::move(relayAddress), std::move(paired));
}

}  // namespace settings
