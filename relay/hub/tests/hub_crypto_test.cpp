#include "relay/hub/hub_crypto.h"

#include <gtest/gtest.h>

#include "relay/hub/tests/test_keys.h"

namespace relay::crypto {
namespace {

const char* kOrder = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";

base::Bytes withS(base::Bytes sig, const base::Bytes& s) {
  std::copy(s.begin(), s.end(), sig.begin() + 32);
  return sig;
}

TEST(HubCrypto, VerifiesOnlyCompressedKeysAndRawSignaturesInRange) {
  testing::TestKey key;
  const base::Bytes message = base::bytesOf("hello");
  const auto sig = key.sign(message);
  EXPECT_TRUE(isKey(key.publicKey()));
  EXPECT_TRUE(verify(key.publicKey(), message, sig));

  // n - s verifies too.
  BIGNUM* n = nullptr;
  BN_hex2bn(&n, kOrder);
  BIGNUM* s = BN_bin2bn(sig.data() + 32, 32, nullptr);
  BN_sub(s, n, s);
  base::Bytes high(32);
  BN_bn2binpad(s, high.data(), 32);
  EXPECT_TRUE(verify(key.publicKey(), message, withS(sig, high)));
  base::Bytes order(32);
  BN_bn2binpad(n, order.data(), 32);
  BN_free(s);
  BN_free(n);

  base::Bytes prefix4 = key.publicKey();
  prefix4[0] = 4;
  base::Bytes xTooBig(33, 0xff);
  xTooBig[0] = 2;
  const struct {
    const char* what;
    base::Bytes key, sig;
  } refused[] = {
      {"uncompressed length", base::Bytes(65, 4), sig},
      {"prefix 4", prefix4, sig},
      {"x at or above p", xTooBig, sig},
      {"63-byte signature", key.publicKey(), base::Bytes(sig.begin(), sig.end() - 1)},
      {"s = 0", key.publicKey(), withS(sig, base::Bytes(32, 0))},
      {"s = n", key.publicKey(), withS(sig, order)},
      {"other message", key.publicKey(), key.sign(base::bytesOf("other"))},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(verify(c.key, message, c.sig)) << c.what;
  EXPECT_FALSE(isKey(xTooBig));
}

TEST(HubCrypto, NamesPublicKeysAndScalars) {
  EXPECT_EQ(nameOf(base::Bytes{}), "e3b0c44298fc1c149afbf4c8996fb924");
  base::Bytes one(32, 0);
  one[31] = 1;
  const auto g = publicOf(one);
  ASSERT_TRUE(g);
  EXPECT_EQ(base::toHex(*g), "036b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296");
  EXPECT_FALSE(publicOf(base::Bytes(32, 0)));
  EXPECT_FALSE(publicOf(*base::fromHex(kOrder)));
  // RFC 4231 case 2.
  EXPECT_EQ(base::toHex(hmacSha256(base::bytesOf("Jefe"), base::bytesOf("what do ya want for nothing?"))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

}  // namespace
}  // namespace relay::crypto
