#include "relay/p256/p256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/json.h"

namespace relay {
namespace {

base::Bytes hex(std::string_view text) { return base::fromHex(text).value(); }

const std::string orderHex = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
const std::string primeHex = "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff";

// n - v for a 32-byte big-endian v, by schoolbook subtraction.
base::Bytes orderMinus(base::ByteView v) {
  base::Bytes n = hex(orderHex);
  base::Bytes out(32);
  int borrow = 0;
  for (int i = 31; i >= 0; --i) {
    int d = n[i] - v[i] - borrow;
    borrow = d < 0;
    out[i] = static_cast<std::uint8_t>(d + (borrow ? 256 : 0));
  }
  return out;
}

// n + v, as 33 bytes.
base::Bytes orderPlus(base::ByteView v) {
  base::Bytes n = hex(orderHex);
  base::Bytes out(33);
  int carry = 0;
  for (int i = 31; i >= 0; --i) {
    int d = n[i] + v[i] + carry;
    carry = d > 255;
    out[i + 1] = static_cast<std::uint8_t>(d & 255);
  }
  out[0] = static_cast<std::uint8_t>(carry);
  return out;
}

base::Bytes withS(base::ByteView signature, base::ByteView s) {
  base::Bytes out(signature.begin(), signature.begin() + 32);
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

class P256Test : public ::testing::Test {
 protected:
  base::Bytes scalar = hex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
  base::Bytes key = P256::publicOf(scalar);
  base::Bytes message = base::bytesOf("sample");
  base::Bytes nonce = hex("a6e3c57dd01abe90086538398355dd4c3b17aa873382b0f24d6129493d8aad60");
};

TEST_F(P256Test, KnownKeyAndSignature) {
  // Key pair and deterministic-nonce signature of "sample" from RFC 6979, A.2.5.
  EXPECT_EQ(base::toHex(key), "0360fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
  EXPECT_EQ(base::toHex(P256::sign(scalar, message, nonce)),
            "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716"
            "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8");
}

TEST_F(P256Test, RoundTripAndMalleableS) {
  for (int i = 0; i < 8; ++i) {
    auto fresh = P256::randomScalar();
    auto freshKey = P256::publicOf(fresh);
    ASSERT_TRUE(P256::isKey(freshKey));
    auto signature = P256::sign(fresh, message);
    EXPECT_TRUE(P256::verify(freshKey, message, signature));
    EXPECT_FALSE(P256::verify(freshKey, base::bytesOf("other"), signature));
    EXPECT_FALSE(P256::verify(key, message, signature));
    auto flipped = withS(signature, orderMinus(base::ByteView(signature).subspan(32)));
    EXPECT_TRUE(P256::verify(freshKey, message, flipped));
  }
}

TEST_F(P256Test, NonceIsTakenModuloTheOrder) {
  EXPECT_EQ(P256::sign(scalar, message, orderPlus(nonce)), P256::sign(scalar, message, nonce));
  for (const auto& bad : {base::Bytes(32, 0), hex(orderHex), base::Bytes{}}) {
    try {
      P256::sign(scalar, message, bad);
      FAIL() << "signed with nonce " << base::toHex(bad);
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "a secret number of nothing");
    }
  }
}

TEST_F(P256Test, MalformedKeysAreRefused) {
  base::Bytes uncompressed = hex(
      "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
      "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
  base::Bytes prefixFour = key;
  prefixFour[0] = 4;
  base::Bytes xAtPrime = base::concat({base::Bytes{2}, hex(primeHex)});
  base::Bytes xAbovePrime = base::concat({base::Bytes{3}, base::Bytes(32, 0xff)});
  // x = 1 has no point on P-256 (1 - 3 + b is not a square modulo p).
  base::Bytes offCurve = base::concat({base::Bytes{2}, base::Bytes(31, 0), base::Bytes{1}});
  auto signature = P256::sign(scalar, message, nonce);
  for (const auto& bad : {uncompressed, prefixFour, xAtPrime, xAbovePrime, offCurve, base::Bytes{},
                          base::Bytes(key.begin(), key.end() - 1)}) {
    EXPECT_FALSE(P256::isKey(bad)) << base::toHex(bad);
    EXPECT_FALSE(P256::verify(bad, message, signature)) << base::toHex(bad);
  }
  EXPECT_THROW(P256::publicOf(base::Bytes(32, 0)), std::invalid_argument);
  EXPECT_THROW(P256::publicOf(hex(orderHex)), std::invalid_argument);
}

TEST_F(P256Test, MalformedSignaturesAreRefused) {
  auto signature = P256::sign(scalar, message, nonce);
  base::ByteView r = base::ByteView(signature).first(32);
  base::ByteView s = base::ByteView(signature).subspan(32);
  base::Bytes zero(32, 0);
  base::Bytes n = hex(orderHex);
  const base::Bytes cases[] = {
      base::Bytes(signature.begin(), signature.end() - 1),
      base::concat({signature, base::Bytes{0}}),
      base::concat({zero, s}),
      base::concat({n, s}),
      base::concat({r, zero}),
      base::concat({r, n}),
  };
  for (const auto& bad : cases) EXPECT_FALSE(P256::verify(key, message, bad)) << base::toHex(bad);
}

// Wycheproof's P-256 / SHA-256 vectors in the raw r||s form, with each key compressed to our form.
TEST(P256Vectors, Wycheproof) {
  std::ifstream file(std::string(ZELKO_VECTORS_DIR) + "/wycheproof/ecdsa_secp256r1_sha256_p1363_test.json");
  ASSERT_TRUE(file) << "vectors missing";
  std::stringstream text;
  text << file.rdbuf();
  auto doc = base::parseJson(text.str());
  ASSERT_TRUE(doc);
  int checked = 0;
  for (const auto& group : (*doc)["testGroups"]) {
    auto raw = hex(group["publicKey"]["uncompressed"].get<std::string>());
    ASSERT_EQ(raw.size(), 65u);
    base::Bytes compressed(raw.begin(), raw.begin() + 33);
    compressed[0] = static_cast<std::uint8_t>(2 + (raw[64] & 1));
    for (const auto& test : group["tests"]) {
      auto message = hex(test["msg"].get<std::string>());
      auto sig = base::fromHex(test["sig"].get<std::string>()).value_or(base::Bytes{});
      bool valid = test["result"] == "valid";
      EXPECT_EQ(P256::verify(compressed, message, sig), valid) << "tcId " << test["tcId"];
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
}

}  // namespace
}  // namespace relay
