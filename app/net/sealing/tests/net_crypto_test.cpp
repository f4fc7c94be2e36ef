#include "app/net/sealing/net_crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/tests/vectors.h"
#include "app/net/sealing/verdict_memory.h"
#include "base/task.h"
#include "crypto/rfc6979.h"

namespace net {
namespace {

using testing::caseName;
using testing::unhexed;

base::Bytes fromHex(std::string_view text) {
  return base::fromHex(text).value();
}

// The keys accept only the compressed form; the vectors give the uncompressed one.
base::Bytes compressed(base::ByteView uncompressed) {
  base::Bytes out(33);
  out[0] = static_cast<std::uint8_t>(2 + (uncompressed[64] & 1));
  std::copy(uncompressed.begin() + 1, uncompressed.begin() + 33, out.begin() + 1);
  return out;
}

TEST(NetCrypto, UnhexReadsPairsAndIgnoresATrailingCharacter) {
  struct Case {
    std::string text;
    base::Bytes bytes;
  };
  for (const Case& c : {Case{"", {}}, Case{"abc", {0xab}}, Case{"00fF10", {0x00, 0xff, 0x10}}, Case{"7", {}}})
    EXPECT_EQ(NetCrypto::unhex(c.text), c.bytes) << c.text;
  for (std::string bad : {"zz", "0g", " 1", "1x00"})
    EXPECT_THROW(NetCrypto::unhex(bad), std::invalid_argument) << bad;
  EXPECT_EQ(NetCrypto::hex(base::Bytes{0x00, 0xab, 0x7f}), "00ab7f");
}

TEST(NetCrypto, AgreeWycheproof) {
  base::Json file = testing::wycheproof("ecdh_secp256r1_ecpoint_test.json");
  int run = 0;
  for (const auto& group : file["testGroups"]) {
    for (const auto& test : group["tests"]) {
      ++run;
      NetKeys keys = NetKeys::fromScalar(unhexed(test["private"]));
      base::Bytes peer = unhexed(test["public"]);
      if (test["result"] == "invalid") {
        EXPECT_FALSE(NetCrypto::agree(keys, peer)) << caseName(test);
        continue;
      }
      // Valid uncompressed keys are the same points as their compressed form, which is what we take.
      if (peer.size() == 65) {
        EXPECT_FALSE(NetCrypto::agree(keys, peer)) << caseName(test);
        peer = compressed(peer);
      }
      EXPECT_EQ(NetCrypto::agree(keys, peer), unhexed(test["shared"])) << caseName(test);
    }
  }
  EXPECT_EQ(run, 355);
}

// RFC 6979, A.2.5: P-256 with SHA-256.
TEST(NetCrypto, SignMatchesRfc6979) {
  NetKeys keys =
      NetKeys::fromScalar(fromHex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721"));
  EXPECT_EQ(keys.publicKey(), fromHex("0360fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"));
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
    base::Bytes message = base::bytesOf(c.message);
    crypto::Rfc6979 nonces(NetCrypto::curveOrder(), keys.scalar(), NetCrypto::sha256(message));
    EXPECT_EQ(NetCrypto::hex(nonces.next()), c.k) << c.message;
    base::Bytes signature = NetCrypto::sign(keys, message);
    EXPECT_EQ(NetCrypto::hex(signature), c.r + c.s) << c.message;
    EXPECT_TRUE(NetCrypto::verify(keys.publicKey(), message, signature));
    KeysSigner signer(keys);
    EXPECT_EQ(signer.signNow(message), signature);
    EXPECT_EQ(base::runUntilDone(signer.sign(message)), signature);
    EXPECT_EQ(signer.id(), keys.id());
  }
}

TEST(NetCrypto, SignaturesAreDeterministicAndHighSPasses) {
  NetKeys keys = NetKeys::generate();
  base::Bytes message = base::bytesOf("roster");
  base::Bytes signature = NetCrypto::sign(keys, message);
  EXPECT_EQ(NetCrypto::sign(keys, message), signature);
  EXPECT_TRUE(NetCrypto::verify(keys.publicKey(), message, signature));
  EXPECT_FALSE(NetCrypto::verify(keys.publicKey(), base::bytesOf("rosters"), signature));
  EXPECT_FALSE(NetCrypto::verify(NetKeys::generate().publicKey(), message, signature));

  // The twin signature (n − s) verifies as well.
  base::Bytes twin = signature;
  const base::Bytes& n = NetCrypto::curveOrder();
  int borrow = 0;
  for (std::size_t i = 32; i-- > 0;) {
    int d = int{n[i]} - int{signature[32 + i]} - borrow;
    borrow = d < 0;
    twin[32 + i] = static_cast<std::uint8_t>(d + 256 * borrow);
  }
  EXPECT_NE(twin, signature);
  EXPECT_TRUE(NetCrypto::verify(keys.publicKey(), message, twin));

  for (std::size_t size : {63u, 65u})
    EXPECT_FALSE(NetCrypto::verify(keys.publicKey(), message, base::Bytes(size, 1)));
  base::Bytes uncompressedLength(65, 4);
  EXPECT_FALSE(NetCrypto::verify(uncompressedLength, message, signature));
}

TEST(NetCrypto, AgreementRefusesOtherEncodingsAndConversationKeysMatch) {
  NetKeys a = NetKeys::generate(), b = NetKeys::generate();
  base::Bytes wrongPrefix = b.publicKey();
  wrongPrefix[0] = 4;
  EXPECT_FALSE(NetCrypto::agree(a, wrongPrefix));
  EXPECT_FALSE(NetCrypto::agree(a, base::Bytes(65, 4)));
  EXPECT_FALSE(NetCrypto::conversationKey(a, wrongPrefix));

  std::optional<base::Bytes> ab = NetCrypto::conversationKey(a, b.publicKey());
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->size(), 32u);
  EXPECT_EQ(ab, NetCrypto::conversationKey(b, a.publicKey()));
  EXPECT_NE(ab, NetCrypto::agree(a, b.publicKey()));
}

TEST(NetCrypto, PlainSealLayout) {
  base::Bytes key(32, 9);
  base::Bytes sealed = NetCrypto::seal(key, {});
  ASSERT_EQ(sealed.size(), 28u);
  EXPECT_EQ(NetCrypto::open(key, sealed), base::Bytes{});
  EXPECT_FALSE(NetCrypto::open(key, base::ByteView(sealed).first(27)));

  base::Bytes plain = base::bytesOf("packet body");
  sealed = NetCrypto::seal(key, plain);
  EXPECT_EQ(sealed.size(), plain.size() + 28);
  EXPECT_NE(NetCrypto::seal(key, plain), sealed) << "a fresh nonce every time";
  EXPECT_EQ(NetCrypto::open(key, sealed), plain);
  EXPECT_FALSE(NetCrypto::open(base::Bytes(32, 8), sealed));
  EXPECT_FALSE(NetCrypto::open(base::Bytes(7, 9), sealed));
  EXPECT_THROW(NetCrypto::seal(base::Bytes(20, 1), plain), std::invalid_argument);
}

TEST(NetCrypto, KeysFromScalarAndIds) {
  NetKeys keys = NetKeys::fromScalar(base::Bytes{0x01});
  EXPECT_EQ(keys.scalar(), fromHex("0000000000000000000000000000000000000000000000000000000000000001"));
  // 1·G is the generator.
  EXPECT_EQ(NetCrypto::hex(keys.publicKey()),
            "036b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296");
  EXPECT_EQ(keys.id(), NetCrypto::hex(base::ByteView(NetCrypto::sha256(keys.publicKey())).first(16)));
  EXPECT_EQ(keys.id().size(), 32u);
  EXPECT_THROW(NetKeys::fromScalar(base::Bytes(32, 0)), std::invalid_argument);
  EXPECT_THROW(NetKeys::fromScalar(NetCrypto::curveOrder()), std::invalid_argument);
  EXPECT_THROW(NetKeys::fromScalar(base::Bytes(33, 1)), std::invalid_argument);
}

TEST(NetCrypto, VerifyOnceRemembersAndVerdictMemoryDropsTheOldest) {
  NetKeys keys = NetKeys::generate();
  base::Bytes message = base::bytesOf("manifest");
  base::Bytes signature = NetCrypto::sign(keys, message);
  EXPECT_TRUE(NetCrypto::verifyOnce(keys.publicKey(), message, signature));
  EXPECT_TRUE(NetCrypto::verifyOnce(keys.publicKey(), message, signature));
  EXPECT_FALSE(NetCrypto::verifyOnce(keys.publicKey(), base::bytesOf("manifesto"), signature));

  VerdictMemory memory(NetCrypto::verifyMemory);
  for (int i = 0; i < 2049; ++i)
    memory.remember("k" + std::to_string(i), i % 2 == 0);
  EXPECT_EQ(memory.size(), 2048u);
  EXPECT_FALSE(memory.find("k0"));
  EXPECT_EQ(memory.find("k1"), false);
  EXPECT_EQ(memory.find("k2048"), true);
  memory.remember("k0", true);
  EXPECT_FALSE(memory.find("k1")) << "a hit does not keep an entry young";
}

}  // namespace
}  // namespace net
