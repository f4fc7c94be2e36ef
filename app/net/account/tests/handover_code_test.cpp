// Sign-in codes and the keys both ends of a handover agree.

#include "app/net/account/handover_code.h"

#include <gtest/gtest.h>

#include "app/net/sealing/net_crypto.h"

namespace net {
namespace {

HandoverCode sample(const std::string& relay) {
  return HandoverCode{NetKeys::generate().publicKey(), NetCrypto::randomBytes(32), relay};
}

TEST(HandoverCode, ParsesItsOwnTextAndRefusesOthers) {
  const HandoverCode code = sample(std::string(200, 'r'));
  const auto back = HandoverCode::parse("  " + code.text() + "\n");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, code.key);
  EXPECT_EQ(back->secret, code.secret);
  EXPECT_EQ(back->room(), code.room());
  EXPECT_EQ(back->room().size(), 32u);
  EXPECT_EQ(back->token().size(), 64u);
  EXPECT_TRUE(HandoverCode::isOne(" " + code.text()));

  std::string shortPayload = base::toBase64Url(NetCrypto::randomBytes(64));
  std::string longPayload = base::toBase64Url(NetCrypto::randomBytes(66));
  const std::string bad[] = {
      sample(std::string(201, 'r')).text(),
      "ZELKOSIGNIN1:" + code.text().substr(13, code.text().find(':', 13) - 13) + ":",
      "ZELKOSIGNIN1:" + shortPayload + ":relay",
      "ZELKOSIGNIN1:" + longPayload + ":relay",
      "ZELKOSIGNIN1:no colon",
      "ZELKOPAIR1:" + code.text().substr(13),
  };
  for (const auto& text : bad)
    EXPECT_FALSE(HandoverCode::parse(text)) << text;
}

TEST(HandoverCode, SameRelayIgnoresCaseSpacesAndTrailingSlashes) {
  EXPECT_TRUE(HandoverCode::sameRelay(" WS://Relay.example/hub// ", "ws://relay.example/hub"));
  EXPECT_FALSE(HandoverCode::sameRelay("ws://relay.example/hub", "ws://other.example/hub"));
}

TEST(HandoverKeys, BothEndsAgreeOnKeyAndDigits) {
  const NetKeys device = NetKeys::generate(), phone = NetKeys::generate();
  const base::Bytes secret = NetCrypto::randomBytes(32);
  const auto atDevice =
      HandoverKeys::make(device, device.publicKey(), phone.publicKey(), secret, phone.publicKey());
  const auto atPhone =
      HandoverKeys::make(phone, device.publicKey(), phone.publicKey(), secret, device.publicKey());
  ASSERT_TRUE(atDevice && atPhone);
  EXPECT_EQ(atDevice->digits(), atPhone->digits());
  EXPECT_EQ(atDevice->digits().size(), 6u);
  EXPECT_EQ(atDevice->proof("ready"), atPhone->proof("ready"));
  EXPECT_NE(atDevice->proof("ready"), atPhone->proof("no"));
  EXPECT_FALSE(HandoverKeys::make(device, {}, {}, secret, base::Bytes(33, 9)));
}

}  // namespace
}  // namespace net
