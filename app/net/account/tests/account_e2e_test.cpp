// The account end to end against a real zelko_relay --keep-accounts, killed and started again between
// steps: create, sign in with the words elsewhere, list devices, start over with new keys, forget.

#include <gtest/gtest.h>

#include "app/net/account/handover.h"
#include "app/net/account/move_ledger.h"
#include "app/net/account/moves.h"
#include "app/net/account/recovery.h"
#include "app/net/account/tests/account_fixture.h"
#include "app/net/sealing/account_crypto.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using namespace account_test;
using relay_e2e::freePort;
using relay_e2e::Relay;

// A world with no friends, circles or drive yet: everything to tell is told at once.
class EmptyWorld : public RecoveryWorld {
 public:
  bool ready() override { return true; }
  base::Task<TellCount> tellFriends(base::Json, std::set<std::string>&) override { co_return TellCount{}; }
  base::Task<TellCount> tellCircles(std::shared_ptr<NetSigner>, base::Json, std::set<std::string>&) override {
    co_return TellCount{};
  }
  base::Task<bool> forgetComputers() override { co_return true; }
  base::Task<bool> copyDrive(Words, Words, base::Json& state) override {
    state["done"] = true;
    co_return true;
  }
  void wipeIdentityKeys() override { ++wiped; }
  int wiped = 0;
};

TEST(AccountEndToEnd, CreateSignInListRecoverAndForgetAcrossRelayRestarts) {
  char tmpl[] = "/tmp/zk-account-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    Relay relay(dir / "relay", freePort(), {"--keep-accounts"});
    auto bounce = [&] {
      relay.kill();
      relay.start();
    };

    // Create with a password.
    Device a(relay.url());
    const AccountDraft draft = a.account.draft();
    ASSERT_TRUE(wait(a.account.create(draft, "correct horse battery")));
    bounce();

    // A second device signs in with the recovery words.
    Device b(relay.url());
    ASSERT_TRUE(wait(b.account.finish(wait(b.account.signInWithWords(draft.words)))));
    bounce();
    auto devices = wait(a.account.devices());
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_NE(devices[0].id, devices[1].id);

    // A third device is handed the account with a code, compared by six digits.
    Device c(relay.url());
    std::optional<Words> handed;
    HandoverNewDevice newDevice(std::make_unique<HubHandoverRoom>([&] { return &c.carrier(); }), relay.url(),
                                [&](Words w) { handed = std::move(w); });
    wait(newDevice.start());
    ASSERT_EQ(newDevice.phase(), HandoverPhase::waiting);
    const auto code = HandoverCode::parse("  " + *newDevice.codeText() + " ");
    ASSERT_TRUE(code);
    HandoverPhone phone(std::make_unique<HubHandoverRoom>([&] { return &a.carrier(); }), *code,
                        relay.url() + "/");
    wait(phone.start());
    EXPECT_FALSE(phone.approve(draft.words));  // not before the new device proved the key
    ASSERT_TRUE(
        base::runUntil([&] { return phone.phase() == HandoverPhase::compare; }, std::chrono::seconds(20)));
    ASSERT_TRUE(newDevice.digits());
    EXPECT_EQ(phone.digits(), newDevice.digits());
    const auto words = wait(a.account.wordsForNewDevice());
    ASSERT_TRUE(words);
    EXPECT_TRUE(phone.approve(*words));
    ASSERT_TRUE(
        base::runUntil([&] { return phone.phase() == HandoverPhase::done; }, std::chrono::seconds(20)));
    EXPECT_EQ(newDevice.phase(), HandoverPhase::done);
    ASSERT_EQ(handed, draft.words);
    EXPECT_TRUE(wait(c.account.finish(wait(c.account.signInWithWords(*handed)))));
    bounce();
    ASSERT_EQ(wait(a.account.devices()).size(), 3u);

    // The second device starts over with new keys.
    b.restartApp();
    const std::string oldId = b.port.identity.id();
    EmptyWorld world;
    MoveLedger ledger;
    Recovery recovery(b.account, b.port, world, &ledger);
    const AccountDraft fresh = b.account.draft();
    EXPECT_EQ(failureOf([&] { wait(recovery.begin(draft, "a new password here")); }),
              "Those are your words now: new ones are needed.");
    EXPECT_EQ(failureOf([&] { wait(recovery.begin(fresh, "short")); }),
              "A password is at least 10 characters.");
    EXPECT_TRUE(wait(recovery.begin(fresh, "a new password here")));
    EXPECT_EQ(b.account.address(), fresh.address);
    EXPECT_NE(b.port.identity.id(), oldId);
    EXPECT_EQ(world.wiped, 1);
    ASSERT_TRUE(recovery.underway());
    EXPECT_EQ(failureOf([&] { wait(recovery.begin(b.account.draft(), "a new password here")); }),
              "You're starting over already.");
    bounce();
    b.restartApp();  // the app restarts on the new identity
    Recovery resumed(b.account, b.port, world, &ledger);
    wait(resumed.start());
    ASSERT_TRUE(resumed.underway());
    wait(resumed.run());
    const auto progress = resumed.progress();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->done);
    EXPECT_EQ(progress->relay, std::optional<std::string>("ok"));
    EXPECT_TRUE(ledger.retired(oldId));
    // The secrets of the recovery are gone from its record once it is done.
    const std::string kept = b.port.calls->secrets().at("recovery");
    EXPECT_EQ(kept.find(fresh.words[0] + " " + fresh.words[1]), std::string::npos);
    EXPECT_EQ(wait(b.account.devices()).size(), 1u);
    bounce();

    // The old identity is retired at the relay: it cannot sign in any more.
    MoveLedger heard;
    heard.serveCarriers();
    HubCarrier old(std::make_shared<KeysSigner>(a.port.identity), relay.url(), HubCarrier::Dial(),
                   base::Clock::system());
    EXPECT_EQ(a.port.identity.id(), oldId);
    old.start();
    EXPECT_TRUE(base::runUntil([&] { return heard.retired(oldId); }, std::chrono::seconds(20)));
    EXPECT_NE(old.state(), CarrierState::up);
    base::runUntilDone(old.stop(), std::chrono::seconds(5));
    Moves::install({});

    // The old account on the relay says it moved.
    base::Json hello{{"dir", "acct-hello"}, {"a", draft.address}, {"d", a.account.device()}};
    const base::Json said = wait(a.relay.ask(hello));
    ASSERT_TRUE(said.contains("moved"));
    auto lower = [](std::string s) {
      for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    EXPECT_EQ(lower(base::readString(said["moved"], "to")), lower(fresh.address));

    // The first device forgets the account.
    EXPECT_TRUE(wait(a.account.signOut(false)));
    EXPECT_FALSE(a.account.signedIn());
    EXPECT_TRUE(a.port.calls->secrets().empty() || !a.port.calls->secrets().contains("account_words"));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace net
