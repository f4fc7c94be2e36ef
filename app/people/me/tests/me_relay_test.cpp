// The profile service against a real zelko_relay --keep-accounts: greeting, claiming, lookups, the held
// name, listing, giving the name back and forgetting.

#include <gtest/gtest.h>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/people/me/handle.h"
#include "app/people/me/me.h"

namespace me {
namespace {

namespace fs = std::filesystem;

template <typename T>
auto wait(const base::Task<T>& task) {
  return base::runUntilDone(task, std::chrono::seconds(30));
}

template <typename T>
std::string failureOf(const base::Task<T>& task) {
  try {
    wait(task);
  } catch (const MeError& e) {
    return e.message();
  }
  return "no failure";
}

// One device: its relay carrier and its profile service.
struct Device {
  explicit Device(const std::string& url)
      : carrier(std::make_shared<net::KeysSigner>(net::NetKeys::generate()), url, net::HubCarrier::Dial(),
                base::Clock::system()),
        link(carrier),
        me(base::Clock::system()) {
    Me::NetHooks hooks;
    hooks.homeHub = url;
    me.start(
        store, hooks, [this] { return &link; }, [](bool) {});
    base::Task<void> starting = carrier.start();
    (void)starting;
  }
  ~Device() { base::runUntilDone(carrier.stop(), std::chrono::seconds(5)); }

  net::HubCarrier carrier;
  HubDirectoryLink link;
  net::MemoryMeStore store;
  Me me;
};

TEST(MeWithRelay, ClaimLookUpListReleaseAndForget) {
  char tmpl[] = "/tmp/zk-me-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    net::relay_e2e::Relay relay(dir / "relay", net::relay_e2e::freePort(), {"--keep-accounts"});
    Device a(relay.url());
    Device b(relay.url());
    for (Device* d : {&a, &b}) {
      d->me.wake();
      ASSERT_TRUE(base::runUntil([&] { return d->me.ready(); }, std::chrono::seconds(20)));
    }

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
  fs::remove_all(dir);
}

}  // namespace
}  // namespace me
