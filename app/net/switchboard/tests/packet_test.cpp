#include <gtest/gtest.h>

#include <algorithm>

#include "app/net/switchboard/packet.h"
#include "base/bytes.h"

namespace net {
namespace {

const std::string alice = "00112233445566778899aabbccddeeff";

base::Bytes filled(std::size_t n, std::uint8_t start = 0) {
  base::Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i);
  return b;
}

TEST(PacketWire, WrapGivesTheFlagsSenderAndBodyByteExactly) {
  struct Case {
    bool sealed, fs, passed;
    const char* hex;
  };
  const Case cases[] = {
      {false, false, false, "1000112233445566778899aabbccddeeffabcd"},
      {true, false, false, "1100112233445566778899aabbccddeeffabcd"},
      {true, true, false, "1500112233445566778899aabbccddeeffabcd"},
      {true, true, true, "1d00112233445566778899aabbccddeeffabcd"},
      // fs and passed mean nothing without the bits they hang on.
      {false, true, true, "1000112233445566778899aabbccddeeffabcd"},
      {true, false, true, "1100112233445566778899aabbccddeeffabcd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::toHex(Packet::wrap(alice, base::Bytes{0xab, 0xcd}, c.sealed, c.fs, c.passed)), c.hex);
  }
  EXPECT_THROW(Packet::wrap("0011", base::Bytes{1}, false), std::invalid_argument);
}

TEST(PacketWire, ParseReadsWholePacketsAndParts) {
  auto whole = Packet::parse(*base::fromHex("1d00112233445566778899aabbccddeeffabcd"));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->passed && whole->sealed && whole->fs);
  EXPECT_EQ(whole->sender, alice);
  EXPECT_EQ(base::toHex(whole->body), "abcd");
  EXPECT_FALSE(whole->partSet);
  EXPECT_EQ(whole->count, 1);

  auto part = Packet::parse(*base::fromHex("1300112233445566778899aabbccddeeffdeadbeef0103ff"));
  ASSERT_TRUE(part);
  EXPECT_TRUE(part->sealed);
  EXPECT_FALSE(part->fs);
  EXPECT_EQ(part->partSet, "deadbeef");
  EXPECT_EQ(part->index, 1);
  EXPECT_EQ(part->count, 3);
  EXPECT_EQ(base::toHex(part->body), "ff");

  // Bits 2 and 3 on an unsealed packet read as a plain unsealed packet.
  auto plain = Packet::parse(*base::fromHex("1c00112233445566778899aabbccddeeff00"));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->sealed || plain->fs || plain->passed);
}

TEST(PacketWire, MalformedBytesAreRefused) {
  const char* bad[] = {
      "",
      "10",
      "1000112233445566778899aabbccddeeff",            // 17 bytes: no body
      "2100112233445566778899aabbccddeeffab",          // version 2
      "0100112233445566778899aabbccddeeffab",          // version 0
      "f100112233445566778899aabbccddeeffab",          // version 15
      "1200112233445566778899aabbccddeeffdeadbeef00",  // part without a slice
      "1200112233445566778899aabbccddeeffdeadbeef0000ff",  // count 0
      "1200112233445566778899aabbccddeeffdeadbeef0303ff",  // index not below count
      "1200112233445566778899aabbccddeeffdeadbeefff01ff",  // index 255 of 1
  };
  for (const char* hex : bad) EXPECT_FALSE(Packet::parse(*base::fromHex(hex))) << hex;
}

TEST(PacketSplit, FitsOrSplitsByTheCarriersLimits) {
  const base::Bytes small = Packet::wrap(alice, filled(183), true);
  ASSERT_EQ(small.size(), 200u);
  auto one = Packet::split(small, 200, 6);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0], small);

  const base::Bytes packet = Packet::wrap(alice, filled(400), true);
  auto parts = Packet::split(packet, 200, 6);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0].size(), 200u);
  EXPECT_EQ((*parts)[1].size(), 200u);
  EXPECT_EQ((*parts)[2].size(), 69u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = (*parts)[i];
    EXPECT_EQ(p[0], 0x13);
    EXPECT_TRUE(std::equal(p.begin() + 1, p.begin() + 17, packet.begin() + 1));
    EXPECT_TRUE(std::equal(p.begin() + 17, p.begin() + 21, (*parts)[0].begin() + 17));
    EXPECT_EQ(p[21], i);
    EXPECT_EQ(p[22], 3);
  }
  EXPECT_FALSE(Packet::split(packet, 200, 2));
  EXPECT_FALSE(Packet::split(packet, 23, 6));
  // 256 parts are too many whatever the carrier allows.
  EXPECT_FALSE(Packet::split(Packet::wrap(alice, filled(256), false), 24, 1000));
  EXPECT_TRUE(Packet::split(Packet::wrap(alice, filled(255), false), 24, 1000));
}

class JoinerTest : public ::testing::Test {
 protected:
  base::FakeClock clock;
  PartJoiner joiner{clock};
  PartJoiner::Limits lora{200, 6};

  std::vector<Packet> partsOf(const base::Bytes& packet, std::size_t largest = 200, int maxParts = 6) {
    std::vector<Packet> out;
    auto parts = Packet::split(packet, largest, maxParts);
    for (auto& bytes : *parts) out.push_back(*Packet::parse(bytes));
    return out;
  }
};

TEST_F(JoinerTest, JoinsUnderReorderingAndDuplication) {
  const base::Bytes packet = Packet::wrap(alice, filled(400), true, true, true);
  auto parts = partsOf(packet);
  EXPECT_FALSE(joiner.add(parts[2], lora));
  EXPECT_FALSE(joiner.add(parts[2], lora));  // a repeat does not complete the set early
  EXPECT_FALSE(joiner.add(parts[0], lora));
  auto joined = joiner.add(parts[1], lora);
  ASSERT_TRUE(joined);
  EXPECT_EQ(*joined, *Packet::parse(packet));
  EXPECT_EQ(joiner.openSets(), 0u);
  EXPECT_EQ(joiner.bytesHeld(), 0u);
  // A whole packet goes through untouched.
  EXPECT_EQ(joiner.add(*Packet::parse(packet), lora), Packet::parse(packet));
}

TEST_F(JoinerTest, MissingPartsNeverCompleteAndAgeOut) {
  auto parts = partsOf(Packet::wrap(alice, filled(400), true));
  EXPECT_FALSE(joiner.add(parts[0], lora));
  EXPECT_FALSE(joiner.add(parts[1], lora));
  // A part of the same set with another count is ignored; the set stays open.
  Packet odd = parts[2];
  odd.count = 4;
  EXPECT_FALSE(joiner.add(odd, lora));
  EXPECT_EQ(joiner.openSets(), 1u);

  clock.advance(std::chrono::seconds(601));
  EXPECT_FALSE(joiner.add(parts[2], lora));  // the old set is gone; this starts a new one
  EXPECT_EQ(joiner.openSets(), 1u);
  EXPECT_FALSE(joiner.add(parts[0], lora));
  EXPECT_TRUE(joiner.add(parts[1], lora));
}

TEST_F(JoinerTest, TheSixtyFifthSetCrowdsOutTheFirst) {
  std::vector<std::vector<Packet>> sets;
  for (int i = 0; i < 65; ++i) {
    sets.push_back(partsOf(Packet::wrap(alice, filled(300), true)));
    joiner.add(sets.back()[0], lora);
  }
  EXPECT_EQ(joiner.openSets(), 64u);
  EXPECT_TRUE(joiner.add(sets[1][1], lora));
  EXPECT_FALSE(joiner.add(sets[0][1], lora));  // its first slice was dropped
}

TEST_F(JoinerTest, PartsOutsideTheCarriersLimitsAreRefused) {
  auto parts = partsOf(Packet::wrap(alice, filled(400), true));
  // A carrier that never splits takes no parts; one with smaller packets takes none of these.
  EXPECT_FALSE(joiner.add(parts[0], PartJoiner::Limits{61440, 1}));
  EXPECT_FALSE(joiner.add(parts[0], PartJoiner::Limits{133, 6}));
  EXPECT_FALSE(joiner.add(parts[0], PartJoiner::Limits{200, 2}));
  EXPECT_EQ(joiner.openSets(), 0u);
}

TEST(PartJoinerCaps, NoSenderPinsMoreThanItsShare) {
  base::FakeClock clock;
  PartJoiner::Caps caps;
  caps.bytesPerSender = 1000;
  caps.bytesInTotal = 1500;
  PartJoiner joiner(clock, caps);
  const PartJoiner::Limits limits{200, 6};
  const std::string bob = "ffeeddccbbaa99887766554433221100";
  const std::string carol = "0123456789abcdef0123456789abcdef";
  auto firstPart = [&](const std::string& sender) {
    return *Packet::parse((*Packet::split(Packet::wrap(sender, filled(800), true), 200, 6))[0]);
  };
  int taken = 0;
  for (int i = 0; i < 20; ++i) {
    joiner.add(firstPart(bob), limits);
    taken = static_cast<int>(joiner.bytesHeld());
  }
  EXPECT_LE(taken, 1000);
  // Another sender still gets room; the total stays capped.
  for (int i = 0; i < 5; ++i) joiner.add(firstPart(carol), limits);
  EXPECT_LE(joiner.bytesHeld(), 1500u);
  EXPECT_GT(joiner.openSets(), 0u);
}

}  // namespace
}  // namespace net
