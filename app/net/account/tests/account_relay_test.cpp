// The account against a real zelko_relay that keeps accounts, on a loopback port.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/net/account/account.h"
#include "app/net/account/account_error.h"
#include "app/net/account/tests/account_fixture.h"
#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/keys_signer.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using relay_e2e::freePort;
using relay_e2e::Relay;
using namespace account_test;

class AccountRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-account-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    relay_ = std::make_unique<Relay>(dir_ / "relay", freePort(), std::vector<std::string>{"--keep-accounts"});
  }
  void TearDown() override {
    relay_.reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::unique_ptr<Relay> relay_;
};

TEST_F(AccountRelay, CreateSignInWithWordsListDevicesAcrossARestart) {
  Device a(relay_->url());
  const AccountDraft draft = a.account.draft();
  EXPECT_TRUE(wait(a.account.create(draft, "correct horse battery")));
  EXPECT_EQ(a.account.address(), draft.address);
  EXPECT_EQ(a.account.mode(), "seed");
  EXPECT_EQ(a.port.calls->secrets().at("account_words").size() > 0, true);
  EXPECT_TRUE(a.port.calls->secrets().contains("account_pwkey"));
  // The fresh device took the identity its words lead to.
  EXPECT_EQ(a.port.identity.id(), AccountCrypto::identityOf(AccountCrypto::seedOf(draft.words)).id());
  for (const auto& [key, value] : a.settings.values)
    EXPECT_EQ(value.find(draft.words[0] + " " + draft.words[1]), std::string::npos) << key;

  relay_->kill();
  relay_->start();

  Device b(relay_->url());
  const AccountRestore restore = wait(b.account.signInWithWords(draft.words));
  EXPECT_TRUE(restore.found);
  EXPECT_TRUE(restore.sealed);
  EXPECT_EQ(restore.address, draft.address);
  EXPECT_TRUE(wait(b.account.wouldChangeIdentity(restore)));
  EXPECT_TRUE(wait(b.account.finish(restore)));
  EXPECT_EQ(b.port.identity.id(), a.port.identity.id());
  EXPECT_FALSE(b.port.calls->secrets().contains("account_pwkey"));

  const auto seen = wait(b.account.devices());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const AccountDevice& d) { return d.isThis; }), 1);
  EXPECT_EQ(seen[0].name, "Computer · test");
  // The account vouches for a listed device under its hub id, and for nothing else.
  EXPECT_EQ(wait(a.account.vouchesFor(draft.address, b.account.device(), b.carrier().signerId())),
            std::optional<std::string>("Computer · test"));
  EXPECT_EQ(wait(a.account.vouchesFor(draft.address, b.account.device(), "")), std::nullopt);
  EXPECT_EQ(wait(a.account.vouchesFor(draft.address, "unknown", b.carrier().signerId())), std::nullopt);

  // The password opens the kept copy on the first device, and nothing else does.
  const AccountKeys keys = wait(a.account.keysWith("correct horse battery"));
  EXPECT_EQ(keys.words, draft.words);
  EXPECT_EQ(failureOf([&] { wait(a.account.keysWith("wrong horse battery")); }),
            "That password isn't right.");
  EXPECT_EQ(wait(a.account.revealWords("correct horse battery")), draft.words);

  relay_->kill();
  relay_->start();
  const auto after = wait(a.account.removeDevice(b.account.device()));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].isThis);
}

TEST_F(AccountRelay, WordsTheRelayKeepsNothingForNeedAPasswordToFinish) {
  Device a(relay_->url());
  const Words words = AccountCrypto::newWords();
  const AccountRestore restore = wait(a.account.signInWithWords(words));
  EXPECT_FALSE(restore.found);
  EXPECT_EQ(restore.backup.mode, "seed");
  EXPECT_EQ(failureOf([&] { wait(a.account.finish(restore)); }), "Choose a password to keep a backup.");
  EXPECT_FALSE(a.account.signedIn());
  EXPECT_TRUE(wait(a.account.finish(restore, std::string("a long new password"))));
  EXPECT_TRUE(a.account.signedIn());
  EXPECT_EQ(wait(a.account.devices()).size(), 1u);
  Words wrong = words;
  wrong.pop_back();
  EXPECT_EQ(failureOf([&] { wait(a.account.signInWithWords(wrong)); }),
            "Those words don't add up. Check each one, and their order.");
}

TEST_F(AccountRelay, AccountWithoutPasswordThenSetOne) {
  Device a(relay_->url());
  EXPECT_TRUE(wait(a.account.createWithoutPassword(a.account.draft())));
  EXPECT_TRUE(a.account.noPasswordYet());
  EXPECT_TRUE(wait(a.account.wordsWithoutPassword()));
  wait(a.account.setPassword("my chosen password"));
  EXPECT_FALSE(a.account.noPasswordYet());
  EXPECT_EQ(failureOf([&] { wait(a.account.setPassword("another one here")); }),
            "Change your password from its own page, after the one now.");
  wait(a.account.changePassword("my chosen password", "a newer password"));
  EXPECT_NO_THROW(wait(a.account.keysWith("a newer password")));
}

TEST_F(AccountRelay, SigningOutTakesTheDeviceOffTheListAndForgetsItsSecrets) {
  Device a(relay_->url());
  const AccountDraft draft = a.account.draft();
  wait(a.account.create(draft, "a good password"));
  Device b(relay_->url());
  wait(b.account.finish(wait(b.account.signInWithWords(draft.words))));
  Device c(relay_->url());
  wait(c.account.finish(wait(c.account.signInWithWords(draft.words))));
  ASSERT_EQ(wait(a.account.devices()).size(), 3u);
  b.settings.set("me_username", "ana");
  b.settings.set("p2p_id", "x");
  const std::string before = b.port.identity.id();
  EXPECT_TRUE(wait(b.account.signOut(false)));
  EXPECT_FALSE(b.account.signedIn());
  EXPECT_FALSE(b.port.calls->secrets().contains("account_words"));
  EXPECT_EQ(b.settings.choice("me_username"), "");
  EXPECT_EQ(b.settings.choice("p2p_id"), "");
  EXPECT_NE(b.port.identity.id(), before);
  // Without kept words the device leaves unsigned.
  c.port.calls->secrets().erase("account_words");
  c.profiles.standalone = [] { return true; };
  c.port.restarts = false;
  EXPECT_FALSE(wait(c.account.signOut(true)));
  EXPECT_TRUE(c.account.wipedNeedsRestart);
  EXPECT_FALSE(c.account.signedIn());
  const auto left = wait(a.account.devices());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].isThis);
}

TEST_F(AccountRelay, UpkeepResumesChecksAndForgetsARemovedDevice) {
  Device a(relay_->url());
  const AccountDraft draft = a.account.draft();
  wait(a.account.create(draft, "a good password"));
  Device b(relay_->url());
  wait(b.account.finish(wait(b.account.signInWithWords(draft.words))));

  // Settings lost, secrets kept: the device resumes once a day.
  MemoryMeStore lost;
  lost.set("acct_device", b.settings.choice("acct_device"));
  b.account.start(lost);
  ASSERT_TRUE(base::runUntil([&] { return b.account.signedIn(); }, std::chrono::seconds(20)));
  EXPECT_EQ(b.account.address(), draft.address);
  EXPECT_FALSE(lost.choice("acct_resumed").empty());

  // A check that finds the device listed takes the backup in and refreshes it.
  wait(a.account.check());
  EXPECT_FALSE(a.settings.choice("acct_taken").empty());
  EXPECT_FALSE(a.settings.choice("acct_refreshed").empty());
  EXPECT_FALSE(wait(a.account.takeIn()));  // not again within ten minutes

  // Removed by another device: the next check forgets the account here.
  wait(a.account.removeDevice(b.account.device()));
  wait(b.account.check());
  EXPECT_TRUE(b.account.signedOutElsewhere);
  EXPECT_FALSE(b.account.signedIn());

  // After a words sign-in nothing keeps the password key, so listing again asks for the words first.
  Device c(relay_->url());
  wait(c.account.finish(wait(c.account.signInWithWords(draft.words))));
  EXPECT_EQ(failureOf([&] { wait(c.account.listHereAgain()); }),
            "Show your recovery words once (above, after your password), then try this again.");
  wait(c.account.revealWords("a good password"));
  EXPECT_NO_THROW(wait(c.account.listHereAgain()));
}

TEST(AccountUnion, KeepsTheFirstListAndAddsNewMapsByKey) {
  const std::vector<base::Json> first = {base::Json{{"i", "a"}}, base::Json{{"i", "b"}}};
  const std::vector<base::Json> second = {base::Json{{"i", "b"}}, base::Json{{"i", "c"}}, base::Json(3),
                                          base::Json{{"i", 4}}};
  const auto all = Account::unionOf(first, second, "i");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2]["i"], "c");
}

TEST(AccountRelayWithoutAccounts, EveryRequestFailsWithTheRelaysSentence) {
  char tmpl[] = "/tmp/zk-account-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    Relay relay(dir / "relay", freePort());
    Device a(relay.url());
    EXPECT_EQ(failureOf([&] { wait(a.account.create(a.account.draft(), "some password here")); }),
              "This server keeps no accounts.");
    EXPECT_FALSE(a.account.signedIn());
    EXPECT_EQ(failureOf([&] { wait(a.account.signInWithPassword("@Ana", "pw")); }),
              "This server keeps no accounts.");
  }
  fs::remove_all(dir);
}

TEST(AccountRelayWithoutCarrier, FailsAtOnce) {
  HubAccountRelay relay([] { return static_cast<HubCarrier*>(nullptr); });
  EXPECT_EQ(failureOf([&] {
              wait(relay.ask(base::Json{{"dir", "acct-find"}}));
            }),
            "The relay server can't be reached right now.");
}

}  // namespace
}  // namespace net
