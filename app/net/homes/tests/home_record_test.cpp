#include "app/net/homes/home_record.h"

#include <gtest/gtest.h>

#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"
#include "relay/home_record/relay_home_record.h"

namespace net {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;

class HomeRecords : public ::testing::Test {
 protected:
  KeysSigner signer{NetKeys::generate()};
  HomeRecord make(std::vector<std::string> addresses, std::uint32_t serial = 7, std::int64_t at = kNow) {
    return base::runUntilDone(HomeRecord::make(signer, std::move(addresses), serial, at));
  }
};

TEST_F(HomeRecords, ARecordReadsBackHereAndOnTheRelay) {
  const auto record =
      make({"wss://relay.example.org/hub", "zelko-relay://" + std::string(32, 'a') + "?via=x"});
  const base::Json json = base::Json::parse(base::compact(record.toJson()));
  EXPECT_EQ(base::compact(record.toJson()).substr(0, 12), R"({"v":1,"a":")");
  const auto read = HomeRecord::check(json, signer.id(), base::toBase64(signer.publicKey()), kNow);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->addresses(), record.addresses());
  EXPECT_EQ(HomeRecord::order(*read, record), 0);
  EXPECT_EQ(HomeRecord::signedBytes(record.account(), record.addresses(), 7, kNow),
            relay::RelayHomeRecord::signedBytes(record.account(), record.addresses(), 7, kNow));
  const auto atRelay = relay::RelayHomeRecord::read(json, kNow);
  EXPECT_TRUE(atRelay.record) << atRelay.error;
}

TEST_F(HomeRecords, TheReaderRefusesWhatARecordCannotBe) {
  const base::Json good = base::Json::parse(base::compact(make({"wss://relay.example.org/hub"}).toJson()));
  struct Case {
    std::string what;
    std::function<void(base::Json&)> spoil;
  };
  const std::vector<Case> cases = {
      {"version", [](base::Json& j) { j["v"] = 2; }},
      {"serial zero", [](base::Json& j) { j["n"] = 0; }},
      {"serial too big", [](base::Json& j) { j["n"] = 4294967296LL; }},
      {"no addresses", [](base::Json& j) { j["h"] = base::Json::array(); }},
      {"four addresses",
       [](base::Json& j) {
         j["h"] = {"a", "b", "c", "d"};
       }},
      {"a blank", [](base::Json& j) { j["h"] = {"a b"}; }},
      {"other id", [](base::Json& j) { j["a"] = std::string(32, 'b'); }},
      {"changed address", [](base::Json& j) { j["h"] = {"wss://other.example.org/hub"}; }},
      {"bad base64", [](base::Json& j) { j["s"] = "***"; }},
  };
  for (const auto& c : cases) {
    base::Json spoiled = good;
    c.spoil(spoiled);
    EXPECT_FALSE(HomeRecord::check(spoiled, std::nullopt, std::nullopt, kNow)) << c.what;
  }
  EXPECT_FALSE(HomeRecord::check(good, std::nullopt, std::nullopt, kNow + HomeRecord::goodForMs));
  EXPECT_TRUE(HomeRecord::check(good, std::nullopt, std::nullopt, kNow + HomeRecord::goodForMs - 1));
  EXPECT_FALSE(HomeRecord::check(good, std::nullopt, std::nullopt, kNow - HomeRecord::futureSlackMs - 1));
  EXPECT_FALSE(HomeRecord::check(good, std::string(32, 'c'), std::nullopt, kNow));
  EXPECT_THROW(make({}), std::invalid_argument);
  EXPECT_THROW(make({"ok"}, 0), std::invalid_argument);
}

TEST_F(HomeRecords, NewerMeansHigherSerialThenLaterTime) {
  const auto older = make({"a.example"}, 3, kNow + 5);
  const auto newer = make({"a.example"}, 4, kNow);
  EXPECT_TRUE(newer.newerThan(older));
  EXPECT_FALSE(older.newerThan(older));
  EXPECT_TRUE(make({"a.example"}, 3, kNow + 6).newerThan(older));
}

TEST(HomeAddresses, AddressesHostsAndUsernames) {
  EXPECT_EQ(canonicalHub("WSS://Relay.Example.org:443/hub//"), "wss://relay.example.org/hub");
  EXPECT_EQ(canonicalHub("ws://10.0.0.1:80/hub"), "ws://10.0.0.1/hub");
  EXPECT_EQ(canonicalHub("wss://relay.example.org:8443/hub"), "wss://relay.example.org:8443/hub");
  EXPECT_FALSE(canonicalHub("wss://relay.example.org/hub?x"));
  EXPECT_FALSE(canonicalHub("https://relay.example.org/hub"));
  EXPECT_TRUE(goodRelayHost("relay.example.org:8443"));
  EXPECT_FALSE(goodRelayHost("localhost"));
  EXPECT_FALSE(goodRelayHost("-a.example"));
  EXPECT_EQ(hubOfHost("relay.example.org"), "wss://relay.example.org/hub");
  EXPECT_EQ(hostOfHome("wss://relay.example.org:8443/hub"), "relay.example.org:8443");
  EXPECT_EQ(hostOfHome(hostedAddress(std::string(32, 'a'), "wss://relay.example.org/hub")),
            "relay.example.org");
  EXPECT_EQ(splitUsername("  @@Ann@Relay.Example.org "),
            std::make_pair(std::string("ann"), std::optional<std::string>("relay.example.org")));
  EXPECT_EQ(splitUsername("ann@").second, "");
  EXPECT_FALSE(splitUsername("ann").second);
  for (const auto& [ip, isPublic] : std::vector<std::pair<base::Bytes, bool>>{{{8, 8, 8, 8}, true},
                                                                              {{100, 64, 0, 1}, false},
                                                                              {{100, 128, 0, 1}, true},
                                                                              {{172, 31, 0, 1}, false},
                                                                              {{172, 32, 0, 1}, true},
                                                                              {{198, 19, 0, 1}, false},
                                                                              {{224, 0, 0, 1}, false},
                                                                              {{1, 2, 3}, false}})
    EXPECT_EQ(publicIPv4(ip), isPublic) << int(ip[0]) << "." << int(ip[1]);
  EXPECT_TRUE(dialableRelayHost("relay.example.org:443"));
  EXPECT_FALSE(dialableRelayHost("relay.example.org:8443"));
  EXPECT_FALSE(dialableRelayHost("box.lan"));
}

}  // namespace
}  // namespace net
