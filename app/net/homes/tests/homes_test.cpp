#include "app/net/homes/homes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;

struct Settings {
  std::map<std::string, std::string> values;
  Homes::Read read() {
    return [this](const std::string& key) { return values.contains(key) ? values[key] : std::string(); };
  }
  Homes::Keep keep() {
    return [this](const std::string& key, const std::string& value) { values[key] = value; };
  }
};

std::string failureOf(base::Task<std::optional<FoundOnRelay>> task) {
  try {
    base::runUntilDone(task);
  } catch (const HomeError& error) {
    return error.what();
  }
  return "";
}

TEST(Homes, AStoredRecordOfAnotherAccountOrTooOldIsDroppedAtStart) {
  base::FakeClock clock;
  clock.advance(base::Millis(40LL * 86'400'000));
  auto mine = std::make_shared<KeysSigner>(NetKeys::generate());
  auto other = std::make_shared<KeysSigner>(NetKeys::generate());
  const std::int64_t now = clock.epochMs();
  struct Case {
    std::shared_ptr<KeysSigner> by;
    std::int64_t at;
    bool kept;
  } cases[] = {
      {mine, now - 1'000, true}, {other, now - 1'000, false}, {mine, now - 31LL * 86'400'000, false}};
  for (const auto& c : cases) {
    const auto record = base::runUntilDone(HomeRecord::make(*c.by, {"wss://relay.example.org/hub"}, 7, c.at));
    Settings settings;
    settings.values["net_home"] = base::compact(record.toJson());
    settings.values["net_home_n"] = "12";
    Homes homes(settings.read(), mine, settings.keep(), {}, {}, {}, clock);
    EXPECT_EQ(homes.record().has_value(), c.kept);
    EXPECT_EQ(homes.count(), 12u);
  }
  Settings broken;
  broken.values["net_home"] = "{not json";
  broken.values["net_home_n"] = "-4";
  Homes homes(broken.read(), mine, broken.keep(), {}, {}, {}, clock);
  EXPECT_FALSE(homes.record());
  EXPECT_EQ(homes.count(), 0u);
}

TEST(Homes, WhoisRefusesAddressesItCannotAskWithoutTraffic) {
  Settings settings;
  int dialed = 0;
  Homes homes(settings.read(), std::make_shared<KeysSigner>(NetKeys::generate()), settings.keep(), {}, {},
              [&](std::string, std::string) -> base::Task<std::optional<WhoisAnswer>> {
                ++dialed;
                co_return std::nullopt;
              });
  EXPECT_EQ(failureOf(homes.whois("ann", "localhost")), "\"localhost\" isn't a relay's address.");
  EXPECT_EQ(failureOf(homes.whois("ann", "relay.example.org:8443")),
            "\"relay.example.org:8443\" isn't a relay this app can ask: a relay's address is a name on the "
            "internet, on the usual port.");
  EXPECT_EQ(failureOf(homes.whois("ann", "relay.example.org", false)),
            "relay.example.org can't be asked through your relay just now.");
  EXPECT_EQ(dialed, 0);
  EXPECT_FALSE(base::runUntilDone(homes.whois("ann", "relay.example.org")));
  EXPECT_EQ(dialed, 1);
  EXPECT_FALSE(homes.directoryHost());
}

TEST(Homes, BusyAnswersBackOffFiveTimesThenStartAgain) {
  base::FakeClock clock;
  Settings settings;
  Homes homes(settings.read(), std::make_shared<KeysSigner>(NetKeys::generate()), settings.keep(), {}, {}, {},
              clock);
  const base::Json busy{
      {"dir", "home"}, {"a", "0123456789abcdef0123456789abcdef"}, {"ok", false}, {"err", "busy"}};
  std::vector<std::size_t> pending;
  for (int i = 0; i < 7; ++i) {
    homes.heard(busy);
    pending.push_back(clock.pendingTimers());
  }
  // The sixth answer sets no timer and clears the count, so the seventh starts again.
  EXPECT_EQ(pending, (std::vector<std::size_t>{1, 2, 3, 4, 5, 5, 6}));
  clock.advance(base::Millis(2'999));
  EXPECT_EQ(clock.pendingTimers(), 6u);
  clock.advance(base::Millis(1));
  EXPECT_EQ(clock.pendingTimers(), 4u);  // the first and the seventh, both at 3 s
  homes.heard(base::Json{{"dir", "home"}, {"a", "0123456789abcdef0123456789abcdef"}, {"ok", true}, {"n", 4}});
  homes.heard(busy);
  clock.advance(base::Millis(3'000));
  EXPECT_EQ(clock.pendingTimers(), 3u);
  homes.dispose();
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(Homes, ARealRelayTakesTheOwnRecordAndAKeptRecordIsOfferedOncePerMinute) {
  char tmpl[] = "/tmp/zk-homes-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  {
    relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
    auto signer = std::make_shared<KeysSigner>(NetKeys::generate());
    HubCarrier carrier(signer, relay.url());
    Settings settings;
    Homes homes(settings.read(), signer, settings.keep());
    std::vector<base::Json> answers;
    auto heard = carrier.homes().listen([&](const base::Json& m) { answers.push_back(m); });
    homes.attach(carrier);
    base::runUntilDone(carrier.start(), std::chrono::seconds(20));
    ASSERT_TRUE(base::runUntil([&] { return homes.record().has_value(); }, std::chrono::seconds(20)));
    const auto here = canonicalHub(relay.url());
    EXPECT_EQ(homes.here(), here);
    EXPECT_EQ(homes.record()->addresses(), std::vector<std::string>{*here});
    EXPECT_GE(std::int64_t{homes.record()->serial()}, base::Clock::current().epochMs() / 1000 - 5);
    EXPECT_EQ(settings.values["net_home_n"], std::to_string(homes.record()->serial()));
    ASSERT_TRUE(base::runUntil(
        [&] {
          for (const auto& m : answers)
            if (base::readString(m, "dir") == "home" && base::readTrue(m, "ok")) return true;
          return false;
        },
        std::chrono::seconds(20)))
        << base::compact(base::Json(answers));
    EXPECT_TRUE(homes.livesHere(*homes.record()));
    EXPECT_EQ(homes.first().size(), 1u);

    // A record already current for this relay is not made again.
    const auto serial = homes.record()->serial();
    base::runUntilDone(homes.ensure());
    EXPECT_EQ(homes.record()->serial(), serial);

    // Records of accounts elsewhere come after the own one at sign-in; those here are not offered.
    auto friendSigner = std::make_shared<KeysSigner>(NetKeys::generate());
    const auto away = base::runUntilDone(HomeRecord::make(*friendSigner, {"wss://relay.example.org/hub"}, 3,
                                                          base::Clock::current().epochMs()));
    homes.give(base::Json::parse(base::compact(away.toJson())));
    auto localSigner = std::make_shared<KeysSigner>(NetKeys::generate());
    const auto local =
        base::runUntilDone(HomeRecord::make(*localSigner, {*here}, 3, base::Clock::current().epochMs()));
    homes.give(base::Json::parse(base::compact(local.toJson())));
    EXPECT_EQ(homes.first().size(), 2u);
    EXPECT_EQ(homes.kept().size(), 2u);
    EXPECT_TRUE(homes.forget(localSigner->id()));
    EXPECT_FALSE(homes.forget(localSigner->id()));
    homes.dispose();
    EXPECT_FALSE(carrier.homesFirst);
    base::runUntilDone(carrier.stop());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace net
