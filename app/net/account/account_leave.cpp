// Signing out, forgetting the account here, and wiping the device.
#include "app/net/account/account.h"
#include "app/net/account/account_error.h"

namespace net {
namespace {

// Each step on its own: one broken service must not keep the device signed in.
template <typename F>
void step(const F& run) {
  try {
    run();
  } catch (...) {
  }
}

}  // namespace

base::Task<void> Account::leaveList() {
  const auto address = this->address();
  if (!address) co_return;
  try {
    const auto words = co_await keptWords();
    if (words) {
      const AccountKeySet k = co_await keysAside(*words);
      base::OrderedJson extra;
      extra["remove"] = device();
      base::Json request = signedRequest("acct-devices", "devices", k, extra);
      co_await relay_.ask(std::move(request));
    } else {
      base::Json leave{{"dir", "acct-leave"}, {"a", *address}, {"d", device()}};
      // The raced task is held here: the time limit keeps only a weak hold on it.
      base::Task<base::Json> asking = relay_.ask(std::move(leave));
      base::Task<base::Json> limited = base::timeout(asking, base::Millis(6000), clock_);
      co_await limited;
    }
  } catch (...) {
  }
}

base::Task<bool> Account::restart() {
  const auto& s = profiles_.services;
  try {
    if (s.flushAnalytics) co_await s.flushAnalytics();
  } catch (...) {
  }
  co_await profiles_.stopAll();
  co_return co_await port_.restart();
}

base::Task<void> Account::forgetHere() {
  for (const char* key : {"acct_address", "acct_sealed", "acct_mode", "acct_pw_auto"})
    store().set(key, "");
  for (const char* name : {"account_words", "account_pwkey", "account_mine", "was_key"})
    co_await port_.secretKeep(name, "");
  const auto& s = profiles_.services;
  step([&] {
    if (s.wipeForwardSecrecy) s.wipeForwardSecrecy();
  });
  step([&] {
    if (s.wipeCircleKeys) s.wipeCircleKeys();
  });
  step([&] {
    if (s.wipeP2p) s.wipeP2p();
  });
  for (const char* name : {"p2p_node", "p2p_where", "relay_pass"}) {
    try {
      if (const auto v = co_await port_.secretRead(name); v && !v->empty())
        co_await port_.secretKeep(name, "");
    } catch (...) {
    }
  }
  for (const char* key : {"p2p_id", "p2p_card", "p2p_cards", "p2p_checked", "p2p_told", "p2p_helpers"})
    step([&] {
      if (!store().choice(key).empty()) store().set(key, "");
    });
  step([&] {
    if (s.relayHostSignedOut) s.relayHostSignedOut();
  });
  std::vector<std::string> ledgerKeys;
  step([&] {
    if (s.ledgerSettings) ledgerKeys = s.ledgerSettings();
  });
  step([&] {
    if (s.wipeLedger) s.wipeLedger();
  });
  step([&] {
    if (s.forgetRoutes) s.forgetRoutes();
  });
  step([&] {
    if (s.wipeNameWatch) s.wipeNameWatch();
  });
  ledgerKeys.push_back("name_watch");
  for (const auto& key : ledgerKeys)
    step([&] {
      if (!store().choice(key).empty()) store().set(key, "");
    });
  notify();
}

base::Task<bool> Account::wipe(std::string note) {
  co_await profiles_.stopAll();
  co_await forgetHere();
  for (const char* name : {"fs_prekeys", "circle_keys"}) {
    try {
      if (const auto v = co_await port_.secretRead(name); v && !v->empty())
        co_await port_.secretKeep(name, "");
    } catch (...) {
    }
  }
  co_await profiles_.wipe();
  co_await port_.wipeHere(note);
  const bool restarted = co_await restart();
  if (!restarted) {
    wipedNeedsRestart = true;
    notify();
  }
  co_return restarted;
}

base::Task<bool> Account::signOut(bool everything) {
  co_await leaveList();
  if (everything && profiles_.standalone && profiles_.standalone()) co_return co_await wipe("signed-out");
  co_await forgetHere();
  if (!co_await port_.identityForget()) {
    // The platform kept the identity: give the device a new one, so it is someone new.
    const NetKeys fresh = NetKeys::generate();
    co_await port_.identityImport(fresh.scalar(), fresh.publicKey());
  }
  profiles_.forget(appStore());
  co_return co_await restart();
}

base::Task<void> Account::wasntMe() {
  const AccountKeySet k = co_await keys();
  base::OrderedJson extra;
  extra["d"] = device();
  base::Json request = signedRequest("acct-wasnt", "wasnt", k, extra);
  co_await relay_.ask(std::move(request));
}

}  // namespace net
