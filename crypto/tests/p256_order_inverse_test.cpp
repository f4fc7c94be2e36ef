#include "crypto/p256_order_inverse.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/p256.h"

namespace crypto {
namespace {

struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn number(base::ByteView bytes) {
  return Bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// a · inverse mod n, as 32 bytes, worked out by OpenSSL's general arithmetic.
base::Bytes productModOrder(base::ByteView a, base::ByteView inverse) {
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
  Bn product(BN_new());
  Bn n = number(p256::order());
  EXPECT_EQ(BN_mod_mul(product.get(), number(a).get(), number(inverse).get(), n.get(), ctx.get()), 1);
  base::Bytes out(32);
  EXPECT_EQ(BN_bn2binpad(product.get(), out.data(), 32), 32);
  return out;
}

base::Bytes one() {
  base::Bytes out(32, 0);
  out[31] = 1;
  return out;
}

// x − 1 for x > 0, 32 bytes.
base::Bytes minusOne(base::Bytes x) {
  for (int i = 31; i >= 0; --i)
    if (x[i]-- != 0) break;
  return x;
}

// n − small, 32 bytes.
base::Bytes orderMinus(std::uint8_t small) {
  base::Bytes out = p256::order();
  out[31] = static_cast<std::uint8_t>(out[31] - small);  // n ends in 0x51: no borrow for small ≤ 0x51
  return out;
}

TEST(P256OrderInverse, EdgesAndRandomScalarsInvertAgainstOpenSsl) {
  std::vector<base::Bytes> cases = {one(), orderMinus(1), orderMinus(2), base::Bytes(31, 0)};
  cases.back().push_back(2);
  base::Bytes high(32, 0);
  high[0] = 0x80;  // 2²⁵⁵, above most of the order's limbs
  cases.push_back(high);
  // Numbers with long runs of zero or one bits, which take the gcd its longest ways.
  for (int bit : {1, 64, 127, 128, 200, 254}) {
    base::Bytes power(32, 0);
    power[31 - bit / 8] = static_cast<std::uint8_t>(1 << (bit % 8));
    cases.push_back(power);
    base::Bytes belowPower = minusOne(power);
    cases.push_back(belowPower);
  }
  for (int i = 0; i < 2000; ++i)
    cases.push_back(p256::randomScalar());
  for (const base::Bytes& a : cases) {
    const auto inverse = p256::inverseModOrder(a);
    const base::ByteView inverseView(inverse.data(), inverse.size());
    EXPECT_EQ(productModOrder(a, inverseView), one()) << base::toHex(a);
    EXPECT_LT(std::memcmp(inverse.data(), p256::order().data(), 32), 0) << base::toHex(a);
  }
  // 1 and n − 1 are their own inverses.
  const auto selfInverse = p256::inverseModOrder(orderMinus(1));
  EXPECT_EQ(base::Bytes(selfInverse.begin(), selfInverse.end()), orderMinus(1));
}

TEST(P256OrderInverse, ZeroGivesZero) {
  const auto inverse = p256::inverseModOrder(base::Bytes(32, 0));
  EXPECT_EQ(base::Bytes(inverse.begin(), inverse.end()), base::Bytes(32, 0));
}

TEST(P256OrderInverse, RefusesOtherSizes) {
  EXPECT_THROW(p256::inverseModOrder(base::Bytes(31, 1)), std::invalid_argument);
  EXPECT_THROW(p256::inverseModOrder(base::Bytes(33, 1)), std::invalid_argument);
}

}  // namespace
}  // namespace crypto
