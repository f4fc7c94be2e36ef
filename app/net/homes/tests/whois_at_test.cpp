#include "app/net/homes/whois_at.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/net/homes/homes.h"
#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;

std::string failureOf(base::Task<std::optional<WhoisAnswer>> task) {
  try {
    base::runUntilDone(task, std::chrono::seconds(20));
  } catch (const RelayAskError& error) {
    return error.what();
  }
  return "";
}

TEST(WhoisAt, ARelayThatKeepsNoNamesSaysSoAndAClosedPortIsUnreachable) {
  char tmpl[] = "/tmp/zk-whois-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
    EXPECT_EQ(failureOf(whoisAt(relay.url(), "ann")), "This server keeps no handles.");
  }
  EXPECT_EQ(failureOf(whoisAt("ws://127.0.0.1:" + std::to_string(relay_e2e::freePort()) + "/hub", "ann")),
            "That relay couldn't be reached.");
  fs::remove_all(dir);
}

// The holder of a name on a relay that keeps names, asked from a throw-away key: its id, key and the home
// record the relay keeps; a name nobody holds is none; a lookup at another place is refused by a relay
// that passes nothing on.
TEST(WhoisAt, ARelayThatKeepsNamesGivesTheHolderWithItsHomeRecord) {
  char tmpl[] = "/tmp/zk-whois-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort(), {"--keep-accounts"});
    auto signer = std::make_shared<KeysSigner>(NetKeys::generate());
    HubCarrier carrier(signer, relay.url());
    std::map<std::string, std::string> settings;
    Homes homes([&](const std::string& key) { return settings[key]; }, signer,
                [&](const std::string& key, const std::string& value) { settings[key] = value; });
    std::vector<base::Json> said;
    auto heard = carrier.handles().listen([&](const base::Json& m) { said.push_back(m); });
    bool homeTaken = false;
    auto homeHeard = carrier.homes().listen([&](const base::Json& m) {
      homeTaken = homeTaken || (base::readString(m, "dir") == "home" && base::readTrue(m, "ok"));
    });
    homes.attach(carrier);
    base::runUntilDone(carrier.start(), std::chrono::seconds(20));
    ASSERT_TRUE(base::runUntil([&] { return homeTaken; }, std::chrono::seconds(20)));
    ASSERT_TRUE(carrier.sayHandles({{"dir", "claim"}, {"name", "ann_b"}}));
    ASSERT_TRUE(base::runUntil([&] { return !said.empty(); }, std::chrono::seconds(20)));
    ASSERT_EQ(said[0]["ok"], true) << said[0].dump();

    const auto found = base::runUntilDone(whoisAt(relay.url(), "@Ann_B"), std::chrono::seconds(20));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, signer->id());
    EXPECT_EQ(found->key, base::toBase64(signer->publicKey()));
    EXPECT_FALSE(found->talks);
    const auto home = HomeRecord::check(found->home, found->id, found->key, base::Clock::current().epochMs());
    ASSERT_TRUE(home) << found->home.dump();
    EXPECT_EQ(home->serial(), homes.record()->serial());
    EXPECT_FALSE(base::runUntilDone(whoisAt(relay.url(), "nobody_here"), std::chrono::seconds(20)));

    said.clear();
    ASSERT_TRUE(carrier.sayHandles({{"dir", "whois"}, {"name", "ann_b"}, {"at", "relay.example.org"}}));
    ASSERT_TRUE(base::runUntil([&] { return !said.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(said[0]["dir"], "err") << said[0].dump();
    EXPECT_EQ(said[0]["err"], "This server keeps no handles.");
    homes.dispose();
    base::runUntilDone(carrier.stop());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace net
