#include "app/net/relays/relay_rewards.h"

#include <gtest/gtest.h>

#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "base/main_loop.h"

namespace net {
namespace {

struct Sent {
  std::string method, address;
  std::map<std::string, std::string> headers;
  base::Bytes body;
};

RelayRewards::Http answering(int status, std::string body, std::vector<Sent>* sent = nullptr) {
  return [=](std::string method, std::string address, std::map<std::string, std::string> headers,
             base::Bytes bytes, std::size_t) -> base::Task<HttpAnswer> {
    if (sent) sent->push_back({method, address, headers, bytes});
    co_return HttpAnswer{base::bytesOf(body), status};
  };
}

std::string failureOf(RelayRewards::Http http) {
  RelayRewards rewards("https://relay.example.org/rewards", std::move(http));
  try {
    base::runUntilDone(rewards.list());
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

TEST(RelayRewards, ListsReadWithDefaultsAndSkipRelaysThatNameNoHost) {
  RelayRewards rewards(
      "https://relay.example.org/rewards",
      answering(200, R"({"relays":[{"relay":"r1","host":"a.example.net","probes":3.7,"linked":true},
                                                    {"relay":"r2"},{"relay":5,"host":"b.example.net"}]})"));
  const auto list = base::runUntilDone(rewards.list());
  EXPECT_EQ(list.rules.daily, 20);
  EXPECT_EQ(list.rules.perStep, 1);
  EXPECT_EQ(list.rules.step, 10'485'760);
  EXPECT_EQ(list.rules.most, 200);
  EXPECT_DOUBLE_EQ(list.rules.up, 0.9);
  ASSERT_EQ(list.relays.size(), 1u);
  EXPECT_EQ(list.relays[0].host, "a.example.net");
  EXPECT_EQ(list.relays[0].probes, 3);
  EXPECT_EQ(list.relays[0].up, 0);
  EXPECT_TRUE(list.relays[0].linked);
  EXPECT_TRUE(base::runUntilDone(RelayRewards("https://x.example.org/rewards", answering(200, "{}")).list())
                  .relays.empty());
}

TEST(RelayRewards, AnswersThatAreNotListsSayWhy) {
  struct Case {
    int status;
    std::string body;
    std::string said;
  } cases[] = {
      {404, "<html>no</html>", RelayRewards::notYet},
      {200, "[1,2]", RelayRewards::notYet},
      {500, R"({"err":"The rewards are paused."})", "The rewards are paused."},
      {503, "", "Corvel's relay said 503."},
      {200, R"({"relays":{}})", "\"relays\" is not a list."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failureOf(answering(c.status, c.body)), c.said) << c.status << " " << c.body;
  EXPECT_EQ(failureOf({}), RelayRewards::unreachable);
}

TEST(RelayRewards, ClaimsAreSignedOverTheExactBodyWithStrictlyRisingTimes) {
  base::FakeClock clock;
  std::vector<Sent> sent;
  RelayRewards rewards("https://relay.example.org/rewards",
                       answering(200, R"({"host":"a.example.net"})", &sent), clock);
  const NetKeys keys = NetKeys::generate();
  KeysSigner signer(keys);
  const auto first = base::runUntilDone(rewards.claim("  wss://a.example.net/hub \n", signer));
  EXPECT_EQ(first.host, "a.example.net");
  EXPECT_EQ(first.relay, "null");
  base::runUntilDone(rewards.claim("wss://a.example.net/hub", signer));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].address, "https://relay.example.org/rewards/claim");
  EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), R"({"hub":"wss://a.example.net/hub"})");
  const std::int64_t t0 = std::stoll(sent[0].headers["x-zelko-time"]);
  EXPECT_EQ(std::stoll(sent[1].headers["x-zelko-time"]), t0 + 1);
  const std::string statement = "zelko-files v1\nPOST\n/rewards/claim\n" + std::to_string(t0) + "\n" +
                                NetCrypto::hex(NetCrypto::sha256(sent[0].body));
  const auto signature = base::fromBase64(sent[0].headers["x-zelko-sig"]);
  ASSERT_TRUE(signature);
  EXPECT_EQ(*signature, base::runUntilDone(signer.sign(base::bytesOf(statement))));
  EXPECT_EQ(sent[0].headers["x-zelko-key"], base::toBase64(keys.publicKey()));
}

}  // namespace
}  // namespace net
