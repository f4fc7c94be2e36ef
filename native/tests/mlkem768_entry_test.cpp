#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "native/src/ffi/zelko_p2p.h"

namespace {

using Buffer = std::vector<std::uint8_t>;

constexpr std::size_t kSeed = 64, kEk = 1184, kDk = 2400, kM = 32, kCt = 1088, kSs = 32;
constexpr std::size_t kHashAt = 1152 + 1184;

bool allEqual(const Buffer& b, std::uint8_t v) {
  return std::all_of(b.begin(), b.end(), [v](std::uint8_t x) { return x == v; });
}

struct Keys {
  Buffer ek = Buffer(kEk);
  Buffer dk = Buffer(kDk);
};

Keys keysFrom(std::uint8_t fill) {
  Keys k;
  Buffer seed(kSeed, fill);
  EXPECT_EQ(zelko_mlkem768_keypair(seed.data(), k.ek.data(), k.dk.data()), 0);
  return k;
}

TEST(MlKem768Entry, NullPointersAnswerMinusTwoAndWriteNothing) {
  Buffer seed(kSeed, 1), ek(kEk, 0xAA), dk(kDk, 0xAA), m(kM, 2), ct(kCt, 0xAA), ss(kSs, 0xAA);
  EXPECT_EQ(zelko_mlkem768_keypair(nullptr, ek.data(), dk.data()), -2);
  EXPECT_EQ(zelko_mlkem768_keypair(seed.data(), nullptr, dk.data()), -2);
  EXPECT_EQ(zelko_mlkem768_keypair(seed.data(), ek.data(), nullptr), -2);
  EXPECT_TRUE(allEqual(ek, 0xAA));
  EXPECT_TRUE(allEqual(dk, 0xAA));

  const Keys keys = keysFrom(7);
  EXPECT_EQ(zelko_mlkem768_encaps(nullptr, m.data(), ct.data(), ss.data()), -2);
  EXPECT_EQ(zelko_mlkem768_encaps(keys.ek.data(), nullptr, ct.data(), ss.data()), -2);
  EXPECT_EQ(zelko_mlkem768_encaps(keys.ek.data(), m.data(), nullptr, ss.data()), -2);
  EXPECT_EQ(zelko_mlkem768_encaps(keys.ek.data(), m.data(), ct.data(), nullptr), -2);
  EXPECT_EQ(zelko_mlkem768_decaps(nullptr, ct.data(), ss.data()), -2);
  EXPECT_EQ(zelko_mlkem768_decaps(keys.dk.data(), nullptr, ss.data()), -2);
  EXPECT_EQ(zelko_mlkem768_decaps(keys.dk.data(), ct.data(), nullptr), -2);
  EXPECT_TRUE(allEqual(ct, 0xAA));
  EXPECT_TRUE(allEqual(ss, 0xAA));
}

TEST(MlKem768Entry, ZeroSeedIsReproducibleAndItsKeyEncapsulates) {
  const Keys a = keysFrom(0), b = keysFrom(0);
  EXPECT_EQ(a.ek, b.ek);
  EXPECT_EQ(a.dk, b.dk);
  EXPECT_NE(a.ek, keysFrom(1).ek);

  Buffer m(kM, 9), ct1(kCt), ss1(kSs), ct2(kCt), ss2(kSs), back(kSs);
  ASSERT_EQ(zelko_mlkem768_encaps(a.ek.data(), m.data(), ct1.data(), ss1.data()), 0);
  ASSERT_EQ(zelko_mlkem768_encaps(a.ek.data(), m.data(), ct2.data(), ss2.data()), 0);
  EXPECT_EQ(ct1, ct2);  // deterministic for a given m
  EXPECT_EQ(ss1, ss2);
  ASSERT_EQ(zelko_mlkem768_decaps(a.dk.data(), ct1.data(), back.data()), 0);
  EXPECT_EQ(back, ss1);
}

TEST(MlKem768Entry, EncapsulationKeyWithCoefficientsOverQIsRefusedWithZeroOutputs) {
  Buffer ek = keysFrom(3).ek;
  Buffer m(kM, 5), ct(kCt, 0xAA), ss(kSs, 0xAA);
  std::fill(ek.begin(), ek.begin() + 1152, 0xFF);
  EXPECT_EQ(zelko_mlkem768_encaps(ek.data(), m.data(), ct.data(), ss.data()), -1);
  EXPECT_TRUE(allEqual(ct, 0));
  EXPECT_TRUE(allEqual(ss, 0));

  // Only the last coefficient is out of range: 3329 = 0xD01 in the high half of the last group.
  ek = keysFrom(3).ek;
  ek[1150] = static_cast<std::uint8_t>((ek[1150] & 0x0F) | 0x10);
  ek[1151] = 0xD0;
  std::fill(ct.begin(), ct.end(), 0xAA);
  EXPECT_EQ(zelko_mlkem768_encaps(ek.data(), m.data(), ct.data(), ss.data()), -1);
  EXPECT_TRUE(allEqual(ct, 0));
}

TEST(MlKem768Entry, DecapsulationKeyWithChangedHashIsRefusedWithZeroSecret) {
  Keys k = keysFrom(4);
  Buffer m(kM, 1), ct(kCt), ss(kSs);
  ASSERT_EQ(zelko_mlkem768_encaps(k.ek.data(), m.data(), ct.data(), ss.data()), 0);
  k.dk[kHashAt + 5] ^= 0x01;
  Buffer out(kSs, 0xAA);
  EXPECT_EQ(zelko_mlkem768_decaps(k.dk.data(), ct.data(), out.data()), -1);
  EXPECT_TRUE(allEqual(out, 0));
}

TEST(MlKem768Entry, ChangedCiphertextGivesADifferentSecretNotAnError) {
  const Keys k = keysFrom(5);
  Buffer m(kM, 2), ct(kCt), ss(kSs);
  ASSERT_EQ(zelko_mlkem768_encaps(k.ek.data(), m.data(), ct.data(), ss.data()), 0);
  for (std::size_t at : {std::size_t{0}, std::size_t{500}, kCt - 1}) {
    Buffer changed = ct, out(kSs);
    changed[at] ^= 0x40;
    EXPECT_EQ(zelko_mlkem768_decaps(k.dk.data(), changed.data(), out.data()), 0);
    EXPECT_NE(out, ss) << "byte " << at;
  }
}

}  // namespace
