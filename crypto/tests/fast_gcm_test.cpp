#include "crypto/fast_gcm.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <stdexcept>

#include "crypto/tests/vectors.h"

namespace crypto {
namespace {

using testing::caseName;
using testing::unhexed;

TEST(FastGcm, WycheproofVectors) {
  base::Json file = testing::wycheproof("aes_gcm_test.json");
  int run = 0, skipped = 0;
  for (const auto& group : file["testGroups"]) {
    for (const auto& test : group["tests"]) {
      // Only 96-bit nonces are taken (others throw, checked below); every tag here is 128 bits.
      if (group["ivSize"].get<int>() != 96 || group["tagSize"].get<int>() != 128) {
        ++skipped;
        continue;
      }
      ++run;
      FastGcm gcm(unhexed(test["key"]));
      base::Bytes iv = unhexed(test["iv"]), aad = unhexed(test["aad"]), msg = unhexed(test["msg"]);
      base::Bytes sealed = base::concat({unhexed(test["ct"]), unhexed(test["tag"])});
      std::optional<base::Bytes> opened = gcm.open(iv, aad, sealed);
      if (test["result"] == "valid") {
        EXPECT_EQ(gcm.seal(iv, aad, msg), sealed) << caseName(test);
        ASSERT_TRUE(opened) << caseName(test);
        EXPECT_EQ(*opened, msg) << caseName(test);
      } else {
        EXPECT_FALSE(opened) << caseName(test);
      }
    }
  }
  EXPECT_EQ(run, 197);
  EXPECT_EQ(skipped, 119);
}

TEST(FastGcm, EmptyInputGivesTheTagOfTheLengthBlockAlone) {
  base::Bytes key(32, 0x42), nonce(12, 0x07);
  FastGcm gcm(key);
  base::Bytes sealed = gcm.seal(nonce, {}, {});
  ASSERT_EQ(sealed.size(), 16u);
  // With nothing to hash, GHASH of the all-zero length block is zero, so the tag is AES(key, J0).
  base::Bytes j0 = base::concat({nonce, base::Bytes{0, 0, 0, 1}});
  base::Bytes block(16 + 16);
  int written = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex2(ctx, EVP_aes_256_ecb(), key.data(), nullptr, nullptr);
  EVP_EncryptUpdate(ctx, block.data(), &written, j0.data(), 16);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(sealed, base::Bytes(block.begin(), block.begin() + 16));
  EXPECT_EQ(gcm.open(nonce, {}, sealed), base::Bytes{});
}

TEST(FastGcm, SeventeenBytesUseCountersTwoAndThree) {
  base::Bytes key(32, 0x11), nonce(12, 0x22), plain(17, 0x00);
  FastGcm gcm(key);
  base::Bytes sealed = gcm.seal(nonce, {}, plain);
  ASSERT_EQ(sealed.size(), 33u);
  // A zero plaintext shows the key stream: AES of J0 + 1 and J0 + 2.
  base::Bytes counters = base::concat({nonce, base::Bytes{0, 0, 0, 2}, nonce, base::Bytes{0, 0, 0, 3}});
  base::Bytes stream(32 + 16);
  int written = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex2(ctx, EVP_aes_256_ecb(), key.data(), nullptr, nullptr);
  EVP_EncryptUpdate(ctx, stream.data(), &written, counters.data(), 32);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(base::Bytes(sealed.begin(), sealed.begin() + 17),
            base::Bytes(stream.begin(), stream.begin() + 17));
}

TEST(FastGcm, AnyChangedByteIsRefused) {
  base::Bytes key(32, 0x01), nonce(12, 0x02), aad = base::bytesOf("head"), plain = base::bytesOf("a message");
  FastGcm gcm(key);
  base::Bytes sealed = gcm.seal(nonce, aad, plain);
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    base::Bytes bent = sealed;
    bent[i] ^= 0x80;
    EXPECT_FALSE(gcm.open(nonce, aad, bent)) << "byte " << i;
  }
  base::Bytes otherAad = aad;
  otherAad[0] ^= 1;
  EXPECT_FALSE(gcm.open(nonce, otherAad, sealed));
  EXPECT_FALSE(gcm.open(nonce, aad, base::ByteView(sealed).first(15)));
  EXPECT_EQ(gcm.open(nonce, aad, sealed), plain);
}

TEST(FastGcm, OnlyNinetySixBitNoncesAndAesKeys) {
  FastGcm gcm(base::Bytes(32, 0));
  for (std::size_t size : {0u, 8u, 16u}) {
    base::Bytes nonce(size, 0);
    try {
      gcm.seal(nonce, {}, {});
      ADD_FAILURE() << "sealed with a nonce of " << size;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "a 96-bit nonce");
    }
    EXPECT_THROW(gcm.open(nonce, {}, base::Bytes(16, 0)), std::invalid_argument);
  }
  EXPECT_THROW(FastGcm(base::Bytes(31, 0)), std::invalid_argument);
}

TEST(FastGcm, IntoCallerBuffersGivesTheSameBytesAlsoInPlaceAndReused) {
  base::Bytes key(32, 0x33), nonce(12, 0x44), aad = base::bytesOf("head");
  FastGcm gcm(key);
  base::Bytes reused;
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u, 100000u}) {
    base::Bytes plain(size);
    for (std::size_t i = 0; i < size; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + size);
    const base::Bytes sealed = gcm.seal(nonce, aad, plain);
    reused.assign(size + FastGcm::tagSize, 0xee);
    gcm.sealInto(nonce, aad, plain, reused);
    EXPECT_EQ(reused, sealed) << size;
    base::Bytes opened(size, 0xee);
    ASSERT_TRUE(gcm.openInto(nonce, aad, sealed, opened)) << size;
    EXPECT_EQ(opened, plain) << size;
    // In place: the plain bytes end up at the front of the sealed buffer, and back.
    base::Bytes inPlace = plain;
    inPlace.resize(size + FastGcm::tagSize);
    gcm.sealInto(nonce, aad, base::ByteView(inPlace).first(size), inPlace);
    EXPECT_EQ(inPlace, sealed) << size;
    ASSERT_TRUE(gcm.openInto(nonce, aad, inPlace, std::span(inPlace).first(size))) << size;
    EXPECT_EQ(base::Bytes(inPlace.begin(), inPlace.begin() + static_cast<std::ptrdiff_t>(size)), plain) << size;
  }
}

TEST(FastGcm, IntoRefusesWrongSizesAndWipesWhatFailsTheTag) {
  base::Bytes key(32, 0x55), nonce(12, 0x66), plain = base::bytesOf("a message");
  FastGcm gcm(key);
  base::Bytes sealed = gcm.seal(nonce, {}, plain);
  base::Bytes wrong(plain.size());
  EXPECT_THROW(gcm.sealInto(nonce, {}, plain, wrong), std::invalid_argument);
  base::Bytes longer(plain.size() + 1);
  EXPECT_THROW(gcm.openInto(nonce, {}, sealed, longer), std::invalid_argument);
  sealed.back() ^= 1;
  base::Bytes out(plain.size(), 0xee);
  EXPECT_FALSE(gcm.openInto(nonce, {}, sealed, out));
  EXPECT_EQ(out, base::Bytes(plain.size(), 0));
  base::Bytes shortOut(4, 0xee);
  EXPECT_FALSE(gcm.openInto(nonce, {}, base::Bytes(15, 0), shortOut));
  EXPECT_EQ(shortOut, base::Bytes(4, 0));
}

}  // namespace
}  // namespace crypto
