#include "app/net/relay_carrier/hub_relay.h"

#include <gtest/gtest.h>

#include "app/net/relay_carrier/zelko_relay_address.h"
#include "app/net/sealing/net_crypto.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

const std::string kNode(64, 'c');

TEST(ZelkoRelayAddress, Parsing) {
  const std::string id(32, 'a');
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"zelko-relay://" + id, true},
      {"  ZELKO-RELAY://" + std::string(32, 'A') + "/  ", true},
      {"zelko-relay://" + id + "/?n=" + kNode + "&via=wss://hub.example/hub", true},
      {"zelko-relay://" + id + ":80", false},
      {"zelko-relay://u@" + id, false},
      {"zelko-relay://" + id + "/x", false},
      {"zelko-relay://" + id + "/?n=abc", false},
      {"zelko-relay://" + id + "/?via=https://hub.example/hub", false},
      {"zelko-relay://" + std::string(31, 'a'), false},
      {"zelko-relay://" + id + "/?n=" + kNode + std::string(400, ' ') + "x", false},
      {"wss://hub.example/hub", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZelkoRelayAddress::parse(c.text).has_value(), c.ok) << c.text;
  auto full = ZelkoRelayAddress::parse("zelko-relay://" + id + "/?n=" + std::string(64, 'C'));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->node, std::string(64, 'c'));
  EXPECT_TRUE(isZelkoRelay(" Zelko-Relay://x"));
}

TEST(HubRelay, CardReading) {
  const NetKeys keys = NetKeys::generate();
  const std::string key = base::toBase64(keys.publicKey());
  const base::Json good{{"id", keys.id()}, {"key", key}, {"url", "wss://r.example/hub"}, {"fed", true}};
  auto card = HubRelay::from(good);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->url, "wss://r.example/hub");
  EXPECT_TRUE(card->fed);

  base::Json query = good;
  query["url"] = "wss://r.example/hub?x=1";
  query["fed"] = "true";
  card = HubRelay::from(query);
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->url);
  EXPECT_FALSE(card->fed);

  base::Json longKey = good;
  longKey["key"] = base::toBase64(base::Bytes(65, 4));
  EXPECT_FALSE(HubRelay::from(longKey));
  base::Json otherId = good;
  otherId["id"] = std::string(32, '0');
  EXPECT_FALSE(HubRelay::from(otherId));
  EXPECT_FALSE(HubRelay::from(base::Json::array()));
}

TEST(HubRelay, HelloProvesTheNamedRelayOrNodeOnly) {
  const NetKeys relayKeys = NetKeys::generate();
  const base::Bytes challenge = NetCrypto::randomBytes(32);
  const auto address = *ZelkoRelayAddress::parse("zelko-relay://" + relayKeys.id() + "/?n=" + kNode);
  auto helloSignedOver = [&](const std::string& name) {
    const base::Bytes statement =
        base::concat({base::bytesOf(relay::wire::kRelayReached), challenge, base::bytesOf(name)});
    return base::Json{{"hello", base::toHex(challenge)},
                      {"relay", {{"id", relayKeys.id()}, {"key", base::toBase64(relayKeys.publicKey())}}},
                      {"relaySig", base::toBase64(NetCrypto::sign(relayKeys, statement))}};
  };
  EXPECT_TRUE(HubRelay::proves(helloSignedOver(kNode), address));
  EXPECT_FALSE(
      HubRelay::proves(helloSignedOver(relayKeys.id()), address));  // signed for the relay, not the node
  const auto relayOnly = *ZelkoRelayAddress::parse("zelko-relay://" + relayKeys.id());
  EXPECT_TRUE(HubRelay::proves(helloSignedOver(relayKeys.id()), relayOnly));

  base::Json noSig = helloSignedOver(kNode);
  noSig.erase("relaySig");
  EXPECT_FALSE(HubRelay::proves(noSig, address));
  const NetKeys other = NetKeys::generate();
  const auto elsewhere = *ZelkoRelayAddress::parse("zelko-relay://" + other.id() + "/?n=" + kNode);
  EXPECT_FALSE(HubRelay::proves(helloSignedOver(kNode), elsewhere));
}

}  // namespace
}  // namespace net
