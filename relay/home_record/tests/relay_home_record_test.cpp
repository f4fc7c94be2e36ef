#include "relay/home_record/relay_home_record.h"

#include <gtest/gtest.h>

#include "relay/hub/tests/test_keys.h"

namespace relay {
namespace {

using testing::TestKey;
constexpr std::int64_t kNow = 1'700'000'000'000;

base::Json recordOf(const TestKey& key, std::vector<std::string> addresses, std::int64_t serial,
                    std::int64_t t) {
  const auto bytes = RelayHomeRecord::signedBytes(key.id(), addresses, static_cast<std::uint32_t>(serial), t);
  return base::Json{{"v", 1},      {"a", key.id()}, {"k", key.keyBase64()},      {"h", addresses},
                    {"n", serial}, {"t", t},        {"s", key.signBase64(bytes)}};
}

TEST(RelayHomeRecord, ChecksInTheirOrder) {
  TestKey key, other;
  const std::vector<std::string> one{"wss://relay.example/hub"};
  const struct {
    const char* what;
    base::Json json;
    bool verify;
    std::string error;
  } cases[] = {
      {"good", recordOf(key, one, 1, kNow), true, ""},
      {"largest serial", recordOf(key, one, 4'294'967'295LL, kNow), true, ""},
      {"serial 0", recordOf(key, one, 0, kNow), true, "count"},
      {"serial too big", recordOf(key, one, 4'294'967'296LL, kNow), true, "count"},
      {"no addresses", recordOf(key, {}, 1, kNow), true, "addresses"},
      {"four addresses", recordOf(key, {"wss://a", "wss://b", "wss://c", "wss://d"}, 1, kNow), true,
       "addresses"},
      {"blank inside", recordOf(key, {"wss://a b"}, 1, kNow), true, "addresses"},
      {"300 s ahead", recordOf(key, one, 1, kNow + 300'000), true, ""},
      {"301 s ahead", recordOf(key, one, 1, kNow + 301'000), true, "future"},
      {"301 s ahead unverified", recordOf(key, one, 1, kNow + 301'000), false, ""},
      {"exactly 30 days old", recordOf(key, one, 1, kNow - 2'592'000'000), false, "old"},
      {"a millisecond younger", recordOf(key, one, 1, kNow - 2'591'999'999), true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RelayHomeRecord::read(c.json, kNow, c.verify).error, c.error) << c.what;

  auto wrongName = recordOf(key, one, 1, kNow);
  wrongName["a"] = other.id();
  EXPECT_EQ(RelayHomeRecord::read(wrongName, kNow).error, "name");
  auto longKey = recordOf(key, one, 1, kNow);
  longKey["k"] = std::string(65, 'A');
  EXPECT_EQ(RelayHomeRecord::read(longKey, kNow).error, "shape");
  auto forged = recordOf(key, one, 1, kNow);
  forged["n"] = 2;
  EXPECT_EQ(RelayHomeRecord::read(forged, kNow).error, "signature");

  const auto json = recordOf(key, one, 1, kNow);
  const auto record = *RelayHomeRecord::read(json, kNow).record;
  EXPECT_EQ(base::Json::parse(record.toJson().dump()), json);
}

TEST(RelayHomeRecord, SameSerialAndTimeOrderBySignatureBytes) {
  TestKey key;
  const auto a = *RelayHomeRecord::read(recordOf(key, {"wss://a"}, 5, kNow), kNow).record;
  const auto b = *RelayHomeRecord::read(recordOf(key, {"wss://a"}, 5, kNow), kNow).record;
  ASSERT_NE(a.signature(), b.signature());
  EXPECT_EQ(a.newerThan(b), a.signature() > b.signature());
  EXPECT_EQ(RelayHomeRecord::order(a, a), 0);
}

TEST(RelayHomeRecord, CanonicalAddresses) {
  const struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"wss://Relay.Example:443///", "wss://relay.example"},
      {"ws://relay.example:443/hub/", "ws://relay.example:443/hub"},
      {"ws://relay.example:80", "ws://relay.example"},
      {"wss://[2001:db8::1]:8443/hub", "wss://[2001:db8::1]:8443/hub"},
      {"wss://user@relay.example", std::nullopt},
      {"wss://relay.example/?q=1", std::nullopt},
      {"wss://relay.example/#f", std::nullopt},
      {"https://relay.example", std::nullopt},
      {"wss://", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(canonicalHub(c.in), c.out) << c.in;
  EXPECT_FALSE(canonicalHub("wss://" + std::string(195, 'a')));

  const std::string id(32, 'e');
  const auto viaHub = HomeAddress::parse("zelko-relay://" + id + "?via=wss://hub.example:443/");
  ASSERT_TRUE(viaHub);
  EXPECT_EQ(viaHub->relay, id);
  EXPECT_EQ(viaHub->via, "wss://hub.example");
  EXPECT_FALSE(HomeAddress::parse("zelko-relay://" + id + ":5?via=wss://hub.example"));
  const auto droppedVia = HomeAddress::parse("zelko-relay://" + id + "?via=wss://hub.example/?x=1");
  ASSERT_TRUE(droppedVia);
  EXPECT_FALSE(droppedVia->via);
  EXPECT_EQ(HomeAddress::parse("wss://Hub.Example/")->url, "wss://hub.example");
}

}  // namespace
}  // namespace relay
