#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/net/account/account_error.h"
#include "app/settings/account/account_seam.h"

namespace settings::testing {

// Placeholder words, so that no screenshot or log ever shows a real account's.
inline net::AccountDraft placeholderDraft() {
  return {{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet",
           "kilo", "lima"},
          "0x52908400098527886E0F7030069857D2E4169EE7"};
}

template <typename T>
base::Task<T> answerWith(T value) {
  co_return value;
}
inline base::Task<void> done() {
  co_return;
}
template <typename T>
base::Task<T> refuseWith(std::string message, T unused) {
  throw net::AccountError(message);
  co_return unused;
}
// What signing in with the placeholder words finds.
inline net::AccountRestore restoreOf(bool found) {
  return net::AccountRestore{placeholderDraft().address,
                             net::AccountBackup(placeholderDraft().words, "identity"), std::nullopt, found,
                             std::nullopt};
}
inline base::Task<void> refuse(std::string message) {
  throw net::AccountError(message);
  co_return;
}

// The account as the screens see it: records what it was asked and answers as told.
class FakeAccount : public AccountSeam {
 public:
  net::AccountDraft draft() override {
    ++drafts;
    return placeholderDraft();
  }
  base::Task<bool> create(net::AccountDraft draft, std::string password) override {
    created.push_back(draft.address);
    passwords.push_back(password);
    if (failure) return refuseWith<bool>(*failure, false);
    return answerWith(fresh);
  }
  base::Task<bool> restart() override {
    ++restarts;
    return answerWith(false);
  }
  bool noPasswordYet() override { return automatic; }
  base::Task<std::optional<net::Words>> wordsWithoutPassword() override {
    return answerWith(std::optional<net::Words>(placeholderDraft().words));
  }
  base::Task<net::Words> revealWords(std::string password) override {
    passwords.push_back(password);
    if (failure) return refuseWith<net::Words>(*failure, {});
    return answerWith(placeholderDraft().words);
  }
  base::Task<void> setPassword(std::string password) override {
    passwords.push_back(password);
    if (failure) return refuse(*failure);
    return done();
  }
  base::Task<void> changePassword(std::string current, std::string password) override {
    passwords.push_back(current + "|" + password);
    if (failure) return refuse(*failure);
    return done();
  }

  base::Task<net::AccountRestore> signInWithPassword(std::string username, std::string password,
                                                     std::optional<std::string> code,
                                                     std::optional<std::string> number) override {
    calls.push_back("password " + username + " " + password + " " + code.value_or("-") + " " +
                    number.value_or("-"));
    return signInAnswer();
  }
  base::Task<void> textCode(std::string username, std::string number) override {
    calls.push_back("text " + username + " " + number);
    if (failure) return refuse(*failure);
    return done();
  }
  base::Task<net::AccountRestore> signInWithWords(net::Words words) override {
    calls.push_back("words " + std::to_string(words.size()));
    return signInAnswer();
  }
  base::Task<bool> wouldChangeIdentity(net::AccountRestore) override { return answerWith(changesIdentity); }
  base::Task<bool> finish(net::AccountRestore restore, std::optional<std::string> password) override {
    calls.push_back("finish " + restore.address + " " + password.value_or("-"));
    return answerWith(false);
  }
  std::string relayAddress() override { return relay; }
  bool paired() override { return pairedHere; }
  std::optional<std::string> phoneAccountAddress() override { return std::nullopt; }

  base::Task<net::AccountRestore> signInAnswer() {
    if (needsCode) {
      needsCode = false;
      return needCode();
    }
    if (failure) return refuseWith<net::AccountRestore>(*failure, restoreOf(false));
    return answerWith(restoreOf(backupFound));
  }
  static base::Task<net::AccountRestore> needCode() {
    throw net::AccountNeedsCode("A code is needed.");
    co_return restoreOf(false);
  }

  base::Task<std::vector<net::AccountDevice>> devices() override {
    calls.push_back("devices");
    if (failure) return refuseWith<std::vector<net::AccountDevice>>(*failure, {});
    return answerWith(list);
  }
  base::Task<std::vector<net::AccountDevice>> removeDevice(std::string id) override {
    calls.push_back("remove " + id);
    if (failure) return refuseWith<std::vector<net::AccountDevice>>(*failure, {});
    std::erase_if(list, [&](const net::AccountDevice& d) { return d.id == id; });
    return answerWith(list);
  }
  base::Task<void> listHereAgain() override {
    calls.push_back("list again");
    if (failure) return refuse(*failure);
    return done();
  }
  std::optional<std::string> address() override { return placeholderDraft().address; }

  AccountFacts facts() override { return known; }
  bool standalone() override { return alone; }
  bool relayOn() override { return hostsRelay; }
  base::Task<bool> signOut(bool everything) override {
    calls.push_back(everything ? "sign out everything" : "sign out");
    return answerWith(restartsItself);
  }
  base::Task<void> wasntMe() override {
    calls.push_back("wasn't me");
    if (failure) return refuse(*failure);
    return done();
  }
  std::optional<std::int64_t> movedAt() override { return moved; }
  net::StrangerDevices* strangers() override { return watch_ ? &*watch_ : nullptr; }
  base::Subscription watch(std::function<void()> onChange) override {
    return changes.listen([onChange](const int&) { onChange(); });
  }
  void tell() { changes.add(0); }
  // Starts the stranger watch's list over a store of its own.
  net::StrangerDevices& watchStrangers() {
    if (!watch_) watch_.emplace(strangerStore);
    return *watch_;
  }

  base::Task<net::AccountKeys> keysWith(std::string password) override {
    passwords.push_back(password);
    const net::AccountKeys none{{}, {}, net::PasswordKey({}, {}, 0, 0, 0)};
    if (failure) return refuseWith<net::AccountKeys>(*failure, none);
    return answerWith(none);
  }
  bool startOverReady() override { return true; }
  std::optional<net::RecoveryProgress> startOverProgress() override { return progress; }
  std::optional<std::string> whyNotStartOver() override { return whyNot; }
  base::Task<bool> startOver(net::AccountDraft draft, std::string password) override {
    calls.push_back("start over " + draft.address);
    passwords.push_back(password);
    if (failure) return refuseWith<bool>(*failure, false);
    return answerWith(restartsItself);
  }
  base::Task<void> dismissStartOver() override {
    calls.push_back("dismiss");
    progress.reset();
    tell();
    return done();
  }

  AccountFacts known;
  bool alone = false, hostsRelay = false, restartsItself = false;
  std::optional<std::int64_t> moved;
  std::optional<net::RecoveryProgress> progress;
  std::optional<std::string> whyNot;
  base::Stream<int> changes;
  net::MemoryMeStore strangerStore;
  std::optional<net::StrangerDevices> watch_;

  std::vector<net::AccountDevice> list;
  std::vector<std::string> calls;
  std::string relay;
  bool pairedHere = false, changesIdentity = false, needsCode = false, backupFound = true;
  int drafts = 0, restarts = 0;
  bool fresh = true;
  bool automatic = false;
  std::optional<std::string> failure;
  std::vector<std::string> created, passwords;
};

}  // namespace settings::testing
