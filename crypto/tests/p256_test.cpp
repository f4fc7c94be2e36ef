#include "crypto/p256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

#include "crypto/rfc6979.h"
#include "crypto/sha256.h"
#include "crypto/tests/vectors.h"

namespace crypto {
namespace {

using testing::caseName;
using testing::unhexed;

base::Bytes hex(std::string_view text) {
  return base::fromHex(text).value();
}

const std::string orderHex = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
const std::string primeHex = "ffffffff00000001000000000000000000000000ffffffffffffffffffffffff";

// a − b for 32-byte big-endian numbers with a ≥ b, by schoolbook subtraction.
base::Bytes minus(base::ByteView a, base::ByteView b) {
  base::Bytes out(32);
  int borrow = 0;
  for (int i = 31; i >= 0; --i) {
    int d = a[i] - b[i] - borrow;
    borrow = d < 0;
    out[i] = static_cast<std::uint8_t>(d + (borrow ? 256 : 0));
  }
  return out;
}

base::Bytes withS(base::ByteView signature, base::ByteView s) {
  return base::concat({signature.first(32), s});
}

// The keys accept only the compressed form; the vectors give the uncompressed one.
base::Bytes compressed(base::ByteView uncompressed) {
  base::Bytes out(uncompressed.begin(), uncompressed.begin() + 33);
  out[0] = static_cast<std::uint8_t>(2 + (uncompressed[64] & 1));
  return out;
}

class P256Test : public ::testing::Test {
 protected:
  // RFC 6979, A.2.5.
  base::Bytes scalar = hex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
  base::Bytes key = p256::publicKeyOf(scalar);
  base::Bytes message = base::bytesOf("sample");
};

// RFC 6979, A.2.5: P-256 with SHA-256, the nonces and the signatures they give.
TEST_F(P256Test, SignaturesAndNoncesOfRfc6979) {
  EXPECT_EQ(base::toHex(key), "0360fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
  struct Case {
    std::string message, k, r, s;
  };
  for (const Case& c : {
           Case{"sample", "a6e3c57dd01abe90086538398355dd4c3b17aa873382b0f24d6129493d8aad60",
                "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716",
                "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8"},
           Case{"test", "d16b6ae827f17175e040871a1c7ec3500192c4c92677336ec2537acaee0008e0",
                "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367",
                "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083"},
       }) {
    const base::Bytes text = base::bytesOf(c.message);
    Rfc6979 nonces(p256::order(), scalar, sha256(text));
    EXPECT_EQ(base::toHex(nonces.next()), c.k) << c.message;
    const base::Bytes signature = p256::sign(scalar, text);
    EXPECT_EQ(base::toHex(signature), c.r + c.s) << c.message;
    EXPECT_EQ(p256::signDigest(scalar, sha256(text)), signature);
    EXPECT_TRUE(p256::verify(key, text, signature));
  }
}

TEST_F(P256Test, RoundTripAndMalleableS) {
  for (int i = 0; i < 8; ++i) {
    const base::Bytes fresh = p256::randomScalar();
    ASSERT_TRUE(p256::validScalar(fresh));
    const base::Bytes freshKey = p256::publicKeyOf(fresh);
    ASSERT_TRUE(p256::isPublicKey(freshKey));
    const base::Bytes signature = p256::sign(fresh, message);
    EXPECT_EQ(p256::sign(fresh, message), signature) << "deterministic";
    EXPECT_TRUE(p256::verify(freshKey, message, signature));
    EXPECT_FALSE(p256::verify(freshKey, base::bytesOf("other"), signature));
    EXPECT_FALSE(p256::verify(key, message, signature));
    // The twin signature (n − s) verifies as well.
    const base::Bytes twin = withS(signature, minus(hex(orderHex), base::ByteView(signature).subspan(32)));
    EXPECT_NE(twin, signature);
    EXPECT_TRUE(p256::verify(freshKey, message, twin));
  }
}

TEST_F(P256Test, ScalarsOutsideTheOrderAreRefused) {
  for (const base::Bytes& bad : {base::Bytes(32, 0), hex(orderHex), base::Bytes(32, 0xff), base::Bytes{1},
                                 base::concat({base::Bytes{0}, scalar})}) {
    EXPECT_FALSE(p256::validScalar(bad)) << base::toHex(bad);
    EXPECT_THROW(p256::publicKeyOf(bad), std::invalid_argument) << base::toHex(bad);
    EXPECT_THROW(p256::sign(bad, message), std::invalid_argument) << base::toHex(bad);
    EXPECT_FALSE(p256::sharedX(bad, key)) << base::toHex(bad);
  }
  EXPECT_THROW(p256::signDigest(scalar, base::Bytes(31, 1)), std::invalid_argument);
  // 1·G is the generator.
  EXPECT_EQ(base::toHex(p256::publicKeyOf(base::concat({base::Bytes(31, 0), base::Bytes{1}}))),
            "036b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296");
}

TEST_F(P256Test, MalformedKeysAreRefused) {
  const base::Bytes uncompressed =
      hex("0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
          "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
  base::Bytes prefixFour = key;
  prefixFour[0] = 4;
  const base::Bytes xAtPrime = base::concat({base::Bytes{2}, hex(primeHex)});
  const base::Bytes xAbovePrime = base::concat({base::Bytes{3}, base::Bytes(32, 0xff)});
  // x = 1 has no point on P-256 (1 - 3 + b is not a square modulo p).
  const base::Bytes offCurve = base::concat({base::Bytes{2}, base::Bytes(31, 0), base::Bytes{1}});
  const base::Bytes signature = p256::sign(scalar, message);
  for (const base::Bytes& bad : {uncompressed, prefixFour, xAtPrime, xAbovePrime, offCurve, base::Bytes{},
                                 base::Bytes(key.begin(), key.end() - 1)}) {
    EXPECT_FALSE(p256::isPublicKey(bad)) << base::toHex(bad);
    EXPECT_FALSE(p256::verify(bad, message, signature)) << base::toHex(bad);
    EXPECT_FALSE(p256::sharedX(scalar, bad)) << base::toHex(bad);
  }
}

TEST_F(P256Test, MalformedSignaturesAreRefused) {
  const base::Bytes signature = p256::sign(scalar, message);
  const base::ByteView r = base::ByteView(signature).first(32);
  const base::ByteView s = base::ByteView(signature).subspan(32);
  const base::Bytes zero(32, 0);
  const base::Bytes n = hex(orderHex);
  for (const base::Bytes& bad :
       {base::Bytes(signature.begin(), signature.end() - 1), base::concat({signature, base::Bytes{0}}),
        base::concat({zero, s}), base::concat({n, s}), base::concat({r, zero}), base::concat({r, n})})
    EXPECT_FALSE(p256::verify(key, message, bad)) << base::toHex(bad);
  EXPECT_FALSE(p256::verifyDigest(key, base::Bytes(31, 0), signature));
}

// Wycheproof's P-256 / SHA-256 vectors in the raw r||s form, with each key compressed to our form.
TEST(P256Vectors, VerifyWycheproof) {
  base::Json file = testing::wycheproof("ecdsa_secp256r1_sha256_p1363_test.json");
  int run = 0;
  for (const auto& group : file["testGroups"]) {
    const base::Bytes publicKey = compressed(unhexed(group["publicKey"]["uncompressed"]));
    for (const auto& test : group["tests"]) {
      ++run;
      EXPECT_EQ(p256::verify(publicKey, unhexed(test["msg"]), unhexed(test["sig"])),
                test["result"] == "valid")
          << caseName(test);
    }
  }
  EXPECT_EQ(run, 262);
}

TEST(P256Vectors, AgreeWycheproof) {
  base::Json file = testing::wycheproof("ecdh_secp256r1_ecpoint_test.json");
  int run = 0;
  for (const auto& group : file["testGroups"]) {
    for (const auto& test : group["tests"]) {
      ++run;
      // The vectors write some private keys with a leading zero byte or without their leading zeros.
      base::Bytes own = unhexed(test["private"]);
      while (own.size() > 32 && own.front() == 0)
        own.erase(own.begin());
      own.insert(own.begin(), 32 - std::min<std::size_t>(own.size(), 32), 0);
      base::Bytes peer = unhexed(test["public"]);
      if (test["result"] == "invalid") {
        EXPECT_FALSE(p256::sharedX(own, peer)) << caseName(test);
        continue;
      }
      // Valid uncompressed keys are the same points as their compressed form, which is what we take.
      if (peer.size() == 65) {
        EXPECT_FALSE(p256::sharedX(own, peer)) << caseName(test);
        peer = compressed(peer);
      }
      EXPECT_EQ(p256::sharedX(own, peer), unhexed(test["shared"])) << caseName(test);
    }
  }
  EXPECT_EQ(run, 355);
}

// HMAC-DRBG of RFC 6979 written out plainly, with early exits, to check the masked comparisons against.
base::Bytes referenceNonce(base::ByteView q, base::ByteView x, base::ByteView h1) {
  auto mac = [](const base::Bytes& key, base::ByteView data) {
    base::Bytes out(32);
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
         nullptr);
    return out;
  };
  base::Bytes h(h1.begin(), h1.end());
  if (!std::lexicographical_compare(h.begin(), h.end(), q.begin(), q.end())) h = minus(h, q);
  base::Bytes v(32, 1), k(32, 0);
  k = mac(k, base::concat({v, base::Bytes{0}, x, h}));
  v = mac(k, v);
  k = mac(k, base::concat({v, base::Bytes{1}, x, h}));
  v = mac(k, v);
  for (;;) {
    v = mac(k, v);
    const bool zero = std::all_of(v.begin(), v.end(), [](std::uint8_t b) { return b == 0; });
    if (!zero && std::lexicographical_compare(v.begin(), v.end(), q.begin(), q.end())) return v;
    k = mac(k, base::concat({v, base::Bytes{0}}));
    v = mac(k, v);
  }
}

TEST(Rfc6979, RejectedCandidatesAndLargeDigestsFollowTheRfc) {
  const base::Bytes x = hex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
  // Orders below most candidates make the generator reject and continue; digests at or above the order are
  // reduced first.
  for (const std::string& q : {orderHex, std::string("0fffffff") + std::string(56, 'f'),
                               std::string("00ff") + std::string(60, 'f')}) {
    for (const base::Bytes& digest :
         {base::Bytes(32, 0xff), base::Bytes(32, 0x00), sha256(base::bytesOf(q))}) {
      Rfc6979 nonces(hex(q), x, digest);
      EXPECT_EQ(nonces.next(), referenceNonce(hex(q), x, digest)) << q << " " << base::toHex(digest);
    }
  }
}

}  // namespace
}  // namespace crypto
