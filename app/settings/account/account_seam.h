#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/net/account/account_device.h"
#include "app/net/account/account_records.h"
#include "base/task.h"

namespace net {
class Account;
}

namespace settings {

// What the account screens ask of the account: the one door, so the screens can be tried over a fake.
class AccountSeam {
 public:
  virtual ~AccountSeam() = default;
  virtual net::AccountDraft draft() = 0;
  // Whether the app has to restart to become the new account; failures throw `net::AccountError`.
  virtual base::Task<bool> create(net::AccountDraft draft, std::string password) = 0;
  // False when the app could not restart itself.
  virtual base::Task<bool> restart() = 0;
  // Signed in with a password the app made itself.
  virtual bool noPasswordYet() = 0;
  virtual base::Task<std::optional<net::Words>> wordsWithoutPassword() = 0;
  virtual base::Task<net::Words> revealWords(std::string password) = 0;
  virtual base::Task<void> setPassword(std::string password) = 0;
  virtual base::Task<void> changePassword(std::string current, std::string password) = 0;
  virtual base::Task<net::AccountRestore> signInWithPassword(std::string username, std::string password,
                                                             std::optional<std::string> code,
                                                             std::optional<std::string> number) = 0;
  virtual base::Task<void> textCode(std::string username, std::string number) = 0;
  virtual base::Task<net::AccountRestore> signInWithWords(net::Words words) = 0;
  virtual base::Task<bool> wouldChangeIdentity(net::AccountRestore restore) = 0;
  // Whether the app restarted as the account.
  virtual base::Task<bool> finish(net::AccountRestore restore, std::optional<std::string> password) = 0;
  virtual base::Task<std::vector<net::AccountDevice>> devices() = 0;
  // The relay's list after the removal.
  virtual base::Task<std::vector<net::AccountDevice>> removeDevice(std::string id) = 0;
  virtual base::Task<void> listHereAgain() = 0;
  virtual std::optional<std::string> address() = 0;
  // The relay address in use.
  virtual std::string relayAddress() = 0;
  // This computer works through a paired phone or an adopted phone account.
  virtual bool paired() = 0;
  // The address of the account the phone is in, on a computer adopted from it; none elsewhere.
  virtual std::optional<std::string> phoneAccountAddress() = 0;

  // The seam over the app's one account.
  // The seam over the app's one account; the relay in use and pairing come from the network and facade.
  static std::shared_ptr<AccountSeam> over(net::Account& account, std::function<std::string()> relayAddress,
                                           std::function<bool()> paired);
};

}  // namespace settings
