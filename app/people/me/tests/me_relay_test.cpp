// The profile service against a real zelko_relay --keep-accounts: greeting, claiming, lookups, the held
// name, listing, giving the name back and forgetting.

#include <gtest/gtest.h>

#include "app/net/sealing/account_crypto.h"
#include "app/people/me/handle.h"
#include "app/people/me/me.h"
#include "app/people/me/tests/relay_device.h"

namespace me {
namespace {

using testing::RelayDevice;
using testing::wait;

template <typename T>
std::string failureOf(const base::Task<T>& task) {
  return testing::failureOf<MeError>(task, [](const MeError& e) { return e.message(); });
}

Me::NetHooks homeAt(const std::string& url) {
  Me::NetHooks hooks;
  hooks.homeHub = url;
  return hooks;
}

// A device whose home relay is the one under test.
struct Device : RelayDevice {
  explicit Device(const std::string& url, net::NetKeys keys = net::NetKeys::generate())
      : RelayDevice(url, keys, homeAt(url)) {}
};

TEST(MeWithRelay, ClaimLookUpListReleaseAndForget) {
  testing::ScratchFolder dir("zk-me-e2e");
  {
    net::relay_e2e::Relay relay(dir.path() / "relay", net::relay_e2e::freePort(), {"--keep-accounts"});
    Device a(relay.url());
    Device b(relay.url());
    for (Device* d : {&a, &b})
      ASSERT_TRUE(d->greet());

    wait(a.me.claimUsername("@Ana_E2E"));
    EXPECT_EQ(a.me.username(), "ana_e2e");
    EXPECT_EQ(failureOf(b.me.claimUsername("ana_e2e")), "@ana_e2e is taken.");
    EXPECT_EQ(failureOf(b.me.claimUsername("a..b")), "That username can't be used.");

    const auto found = wait(b.me.whois("ANA_E2E"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, a.carrier.signerId());
    EXPECT_FALSE(found->key.empty());
    EXPECT_EQ(wait(b.me.whois("nobody_here")), std::nullopt);

    // The directory tells the held name by the key both sides make alike.
    EXPECT_EQ(wait(a.me.heldName()), nameKeyOf("ana_e2e"));
    EXPECT_EQ(wait(b.me.heldName()), std::nullopt);

    a.me.setListed(true);
    ASSERT_TRUE(base::runUntil([&] { return a.me.listed() && a.store.choice("me_listed") == "on"; }));

    wait(a.me.releaseUsername());
    EXPECT_EQ(a.me.username(), std::nullopt);
    EXPECT_EQ(wait(b.me.whois("ana_e2e")), std::nullopt);
    wait(b.me.claimUsername("ana_e2e"));

    wait(a.me.forgetEverything());
    EXPECT_FALSE(a.me.listed());

    const auto answer = wait(a.me.admin(base::Json{{"dir", "admin-login"}, {"user", "u"}, {"pass", "p"}}));
    EXPECT_EQ(base::readString(answer, "dir"), "admin");
  }
}

TEST(MeWithRelay, KeptWordsWatchAndCredit) {
  testing::ScratchFolder dir("zk-me-e2e");
  {
    net::relay_e2e::Relay relay(dir.path() / "relay", net::relay_e2e::freePort(), {"--keep-accounts"});
    std::string words;
    for (const auto& w : net::AccountCrypto::newWords())
      words += (words.empty() ? "" : " ") + w;
    const net::NetKeys identity = net::NetKeys::generate();
    auto device = [&](Device& d) {
      d.secrets["account_words"] = words;
      return d.greet();
    };
    std::int64_t stamp = 0;
    {
      // Words changed on one device reach another of the account through the kept copy.
      Device first(relay.url(), identity);
      ASSERT_TRUE(device(first));
      EXPECT_TRUE(wait(first.me.curlReady()));
      first.me.setProfile("Ana", "Hello there");
      wait(first.me.syncOwnWords());
      stamp = first.me.ownAt("words");
    }
    Device a(relay.url());
    Device b(relay.url(), identity);
    ASSERT_TRUE(device(a));
    ASSERT_TRUE(device(b));
    EXPECT_EQ(a.me.tirls(), 0);
    wait(b.me.syncOwnWords());
    EXPECT_EQ(b.me.displayName(), "Ana");
    EXPECT_EQ(b.me.bio(), "Hello there");
    EXPECT_EQ(b.me.ownAt("words"), stamp);
    const auto copy = wait(b.me.curlKept(true));
    ASSERT_TRUE(copy);
    EXPECT_EQ((*copy)["v"], 1);

    // The relay keeps the kept lists in no request, so there are none.
    EXPECT_EQ(wait(a.me.kept()), std::nullopt);

    EXPECT_EQ(a.me.addWatch("github", {"someone", "other"}), 2);
    EXPECT_EQ(failureOf(a.me.textCode("+15555550100")),
              "This server can't link outside accounts or phone numbers.");
    EXPECT_EQ(failureOf(a.me.badges({"x"}, {})), "This server keeps no verified badges.");
    EXPECT_EQ(failureOf(a.me.setShowcase("early")), "You don't have that badge.");
    EXPECT_EQ(failureOf(a.me.buy("d:orbit")), "This server has no shop.");
    EXPECT_EQ(a.me.askTirls(), true);
  }
}

}  // namespace
}  // namespace me
