#include "app/net/homes/whois_at.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/net/relay_carrier/tests/relay_fixture.h"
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

}  // namespace
}  // namespace net
