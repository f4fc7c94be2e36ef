#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/account/account_device.h"
#include "app/net/account/account_port.h"
#include "app/net/account/account_profiles.h"
#include "app/net/account/account_records.h"
#include "app/net/account/hub_account_relay.h"
#include "app/net/account/me_store.h"
#include "app/net/sealing/net_keys.h"
#include "base/stream.h"

namespace net {

// The account this app is signed in to: its settings, its secrets (through the port) and its requests to
// the account relay. Every operation that fails throws an AccountError with a sentence to show.
class Account {
 public:
  Account(HubAccountRelay& relay, AccountPort& port, AppAccountProfiles& profiles,
          base::Clock& clock = base::Clock::current());

  // The app's account, made on first use over the network's relay carrier and the data facade; its
  // settings last only for the run until start() gives it the app's.
  static Account& instance();
  // The platform port and the app profiles of that account.
  static SmsAccountPort& instancePort();
  static AppAccountProfiles& instanceProfiles();

  // Takes the app's settings store; until then nothing the account keeps survives the run.
  void start(MeStore& store);
  // Undoes start: gives the app's settings store back and stops the upkeep; until a start again, what the
  // account keeps lasts only for the run, as before the first start.
  void stop();
  base::Stream<int>& changed() { return changed_; }

  std::optional<std::string> address() const;
  bool signedIn() const { return address().has_value(); }
  std::string device();
  std::string mode() const { return store().choice("acct_mode", "seed"); }
  std::int64_t joinedAt() const;
  bool noPasswordYet() const { return signedIn() && store().choice("acct_pw_auto") == "yes"; }

  base::Task<std::optional<Words>> wordsForNewDevice();
  base::Task<std::optional<Words>> wordsWithoutPassword();

  // Creation and sign-in.
  AccountDraft draft() const;
  base::Task<bool> create(AccountDraft draft, std::string password);
  base::Task<bool> createWithoutPassword(AccountDraft draft);
  base::Task<AccountRestore> signInWithPassword(std::string username, std::string password,
                                                std::optional<std::string> code = std::nullopt,
                                                std::optional<std::string> number = std::nullopt);
  base::Task<void> textCode(std::string username, std::string number);
  base::Task<AccountRestore> signInWithWords(Words words);
  base::Task<bool> wouldChangeIdentity(AccountRestore restore);
  base::Task<bool> finish(AccountRestore restore, std::optional<std::string> password = std::nullopt);
  base::Task<Words> revealWords(std::string password);
  base::Task<void> changePassword(std::string oldPassword, std::string newPassword);
  base::Task<void> setPassword(std::string password);
  base::Task<AccountKeys> keysWith(std::string password);

  // Leaving the account.
  base::Task<bool> signOut(bool everything);
  base::Task<bool> restart();
  base::Task<void> forgetHere();
  base::Task<bool> wipe(std::string note);
  base::Task<void> leaveList();
  base::Task<void> wasntMe();

  // Upkeep after start.
  base::Task<bool> resume();
  base::Task<void> check();
  base::Task<bool> takeIn();
  base::Task<bool> refresh(bool force = false);
  base::Task<void> inStep();
  base::Task<void> listHereAgain();
  static std::vector<base::Json> unionOf(const std::vector<base::Json>& first,
                                         const std::vector<base::Json>& second, const std::string& key);

  bool signedOutElsewhere = false;
  bool notOnRelay = false;
  bool wipedNeedsRestart = false;

  // Devices.
  base::Task<std::vector<AccountDevice>> devices(std::optional<AccountKeys> keys = std::nullopt);
  base::Task<std::vector<AccountDevice>> removeDevice(std::string deviceId,
                                                      std::optional<AccountKeys> keys = std::nullopt);

  // Whether a removal the relay forwarded was really signed by the account, for this device.
  static bool removalProven(const base::Json& removed, const std::string& address, const std::string& device,
                            std::int64_t joinedAt);
  // The name under which the account lists that device, or none.
  base::Task<std::optional<std::string>> vouchesFor(std::string address, std::string device,
                                                    std::string hubId);

  static AccountKeySet keysOf(const Words& words);
  // The same off the UI thread: the seed's PBKDF2 takes a while.
  static base::Task<AccountKeySet> keysAside(Words words);
  // The signed request of `kind`: body "op", "a", "by", "at", then the extra fields.
  base::Json signedRequest(const std::string& kind, const std::string& op, const AccountKeySet& keys,
                           const base::OrderedJson& extra = base::OrderedJson::object()) const;

  static constexpr base::Millis addAgainAfter{2000};

 private:
  friend class Recovery;

  MeStore& store() const { return *store_; }
  MeStore* appStore() const { return store_ == &noStore_ ? nullptr : store_; }
  std::string newDevice();
  base::Task<std::optional<Words>> keptWords();
  base::Task<AccountKeySet> keys();
  void keepHere(const std::string& address, const std::string& mode, const std::string& sealed);
  base::Task<void> keepKeys(Words words, std::optional<PasswordKey> passwordKey);
  base::Task<std::string> put(AccountKeySet keys, NetKeys identity, AccountBackup backup, PasswordKey key);
  base::Task<std::vector<AccountDevice>> addDevice(AccountKeySet keys);
  base::Task<NetKeys> currentIdentity();
  base::Task<bool> reseal(Words words, PasswordKey key, std::string address, std::string day);
  void keepInStep();
  std::string today() const;
  std::string fingerprint() const;
  void notify() { changed_.add(0); }

  HubAccountRelay& relay_;
  AccountPort& port_;
  AppAccountProfiles& profiles_;
  base::Clock& clock_;
  MemoryMeStore noStore_;
  MeStore* store_ = &noStore_;
  base::Stream<int> changed_;
  bool checking_ = false;
  base::Timer stepTimer_;
  std::optional<std::string> lastPrint_;
};

}  // namespace net
