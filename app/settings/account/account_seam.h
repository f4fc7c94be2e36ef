#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/net/account/account_device.h"
#include "app/net/account/account_records.h"
#include "app/net/account/recovery.h"
#include "app/net/account/stranger_devices.h"
#include "app/settings/account/account_section_model.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {
class Account;
class MoveLedger;
}  // namespace net

namespace settings {

struct AccountWiring;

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
  // What the account section shows depends on.
  virtual AccountFacts facts() = 0;
  // A computer that holds its account alone, without a phone.
  virtual bool standalone() = 0;
  // This device hosts a relay that is switched on.
  virtual bool relayOn() = 0;
  // Whether the app restarted by itself.
  virtual base::Task<bool> signOut(bool everything) = 0;
  // Tells the relay that the key move held for the account was not its owner's.
  virtual base::Task<void> wasntMe() = 0;
  // The time (ms since the epoch) of the key move held for the id the network runs as; none without one.
  virtual std::optional<std::int64_t> movedAt() = 0;
  // The stranger watch's list; none while the watch does not run.
  virtual net::StrangerDevices* strangers() = 0;
  // Hears every change of the account, its key moves and its start over.
  [[nodiscard]] virtual base::Subscription watch(std::function<void()> changed) = 0;

  // Starting over with new keys; without the recovery service it is not offered.
  virtual bool startOverReady() = 0;
  virtual base::Task<net::AccountKeys> keysWith(std::string password) = 0;
  virtual std::optional<net::RecoveryProgress> startOverProgress() = 0;
  virtual std::optional<std::string> whyNotStartOver() = 0;
  // Whether the app restarted by itself.
  virtual base::Task<bool> startOver(net::AccountDraft draft, std::string password) = 0;
  virtual base::Task<void> dismissStartOver() = 0;

  // The relay address in use.
  virtual std::string relayAddress() = 0;
  // This computer works through a paired phone or an adopted phone account.
  virtual bool paired() = 0;
  // The address of the account the phone is in, on a computer adopted from it; none elsewhere.
  virtual std::optional<std::string> phoneAccountAddress() = 0;

  // The seam over the app's one account; the relay in use and pairing come from the network and facade.
  static std::shared_ptr<AccountSeam> over(net::Account& account, std::function<std::string()> relayAddress,
                                           std::function<bool()> paired);
  // The same, with the rest of the app the account screens read. What is not given answers as absent:
  // no key move, no stranger watch, no start over recorded (and none offered), no hosted relay.
  static std::shared_ptr<AccountSeam> over(AccountWiring wiring);
};

struct AccountWiring {
  net::Account* account = nullptr;
  std::function<std::string()> relayAddress;
  std::function<bool()> paired;
  std::function<bool()> standalone;
  std::function<bool()> relayOn;
  // The account id the network runs as, none before it has one.
  std::function<std::optional<std::string>()> ownId;
  net::MoveLedger* moves = nullptr;
  net::Recovery* recovery = nullptr;
  std::function<net::StrangerDevices*()> strangers;
};

}  // namespace settings
