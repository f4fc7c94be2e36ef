#include "relay/turn/turn_config.h"

#include <gtest/gtest.h>

#include "relay/sha1/sha1.h"

namespace relay {
namespace {

using namespace std::chrono;

TEST(TurnConfig, DefaultsGiveNothing) {
  EXPECT_FALSE(TurnConfig{}.serverFor("0123456789abcdef0123456789abcdef", system_clock::now()));
}

TEST(TurnConfig, UsernameAndCredential) {
  TurnConfig config{"s3cret", {"turn:turn.example:3478"}, seconds(86400)};
  auto at = system_clock::from_time_t(1700000000) + milliseconds(999);
  auto ice = config.serverFor("0123456789abcdef0123456789abcdef", at);
  ASSERT_TRUE(ice);
  EXPECT_EQ((*ice)["username"], "1700086400:0123456789abcdef");
  EXPECT_EQ((*ice)["urls"], base::OrderedJson::array({"turn:turn.example:3478"}));
  EXPECT_EQ((*ice)["credential"],
            base::toBase64(hmacSha1(base::bytesOf("s3cret"), base::bytesOf("1700086400:0123456789abcdef"))));
  EXPECT_EQ(config.serverFor("0123456789abcdef0123456789abcdef", at - milliseconds(500)), ice) << "same second";
}

TEST(TurnConfig, LongSecretActsAsItsSha1) {
  std::string secret(100, 'q');
  auto hashed = sha1(base::bytesOf(secret));
  TurnConfig longOne{secret, {"turn:x"}, seconds(60)};
  TurnConfig shortOne{std::string(hashed.begin(), hashed.end()), {"turn:x"}, seconds(60)};
  auto at = system_clock::from_time_t(1700000000);
  EXPECT_EQ(longOne.serverFor("abc", at), shortOne.serverFor("abc", at));
}

}  // namespace
}  // namespace relay
