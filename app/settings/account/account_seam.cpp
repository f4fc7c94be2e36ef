#include "app/settings/account/account_seam.h"

#include "app/net/account/account.h"
#include "app/net/account/account_error.h"
#include "app/net/account/move_ledger.h"

namespace settings {

namespace {

class AccountOver : public AccountSeam {
 public:
  explicit AccountOver(AccountWiring wiring) : account_(*wiring.account), wiring_(std::move(wiring)) {}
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
  AccountFacts facts() override {
    AccountFacts facts;
    facts.address = account_.address();
    facts.noPasswordYet = account_.noPasswordYet();
    facts.signedOutElsewhere = account_.signedOutElsewhere;
    facts.notOnRelay = account_.notOnRelay;
    facts.paired = paired();
    facts.phoneAddress = phoneAccountAddress();
    return facts;
  }
  bool standalone() override { return wiring_.standalone && wiring_.standalone(); }
  bool relayOn() override { return wiring_.relayOn && wiring_.relayOn(); }
  base::Task<bool> signOut(bool everything) override { return account_.signOut(everything); }
  base::Task<void> wasntMe() override { return account_.wasntMe(); }
  std::optional<std::int64_t> movedAt() override {
    if (!wiring_.moves || !wiring_.ownId) return std::nullopt;
    const auto own = wiring_.ownId();
    if (!own || own->empty()) return std::nullopt;
    const auto move = wiring_.moves->of(*own);
    if (!move) return std::nullopt;
    return move->t;
  }
  net::StrangerDevices* strangers() override { return wiring_.strangers ? wiring_.strangers() : nullptr; }
  base::Subscription watch(std::function<void()> changed) override {
    auto subscriptions = std::make_shared<std::vector<base::Subscription>>();
    subscriptions->push_back(account_.changed().listen([changed](const int&) { changed(); }));
    if (wiring_.moves)
      subscriptions->push_back(wiring_.moves->changed().listen([changed](const int&) { changed(); }));
    if (wiring_.recovery)
      subscriptions->push_back(wiring_.recovery->changed().listen([changed](const int&) { changed(); }));
    return base::Subscription([subscriptions] { subscriptions->clear(); });
  }

  base::Task<net::AccountKeys> keysWith(std::string password) override {
    return account_.keysWith(std::move(password));
  }
  std::optional<net::RecoveryProgress> startOverProgress() override {
    return wiring_.recovery ? wiring_.recovery->progress() : std::nullopt;
  }
  bool startOverReady() override { return wiring_.recovery != nullptr; }
  std::optional<std::string> whyNotStartOver() override {
    return wiring_.recovery ? wiring_.recovery->whyNot() : std::nullopt;
  }
  base::Task<bool> startOver(net::AccountDraft draft, std::string password) override {
    if (!wiring_.recovery) return refused();
    return wiring_.recovery->begin(std::move(draft), std::move(password));
  }
  base::Task<void> dismissStartOver() override {
    if (!wiring_.recovery) return nothing();
    return wiring_.recovery->dismiss();
  }

  std::string relayAddress() override {
    return wiring_.relayAddress ? wiring_.relayAddress() : std::string();
  }
  bool paired() override { return wiring_.paired && wiring_.paired(); }
  // The phone account file of an adopted computer is not read yet: no phone account is known here.
  std::optional<std::string> phoneAccountAddress() override { return std::nullopt; }

 private:
  // Not offered without the recovery service; a caller that asks anyway gets the screen's general failure.
  static base::Task<bool> refused() {
    throw std::runtime_error("no recovery service");
    co_return false;
  }
  static base::Task<void> nothing() { co_return; }

  net::Account& account_;
  AccountWiring wiring_;
};

}  // namespace

std::shared_ptr<AccountSeam> AccountSeam::over(net::Account& account,
                                               std::function<std::string()> relayAddress,
                                               std::function<bool()> paired) {
  AccountWiring wiring;
  wiring.account = &account;
  wiring.relayAddress = std::move(relayAddress);
  wiring.paired = std::move(paired);
  return over(std::move(wiring));
}

std::shared_ptr<AccountSeam> AccountSeam::over(AccountWiring wiring) {
  if (!wiring.account) throw std::invalid_argument("the account seam needs the account");
  return std::make_shared<AccountOver>(std::move(wiring));
}

}  // namespace settings
