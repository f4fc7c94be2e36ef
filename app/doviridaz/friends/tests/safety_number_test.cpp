#include "app/doviridaz/friends/safety_number.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "base/bytes.h"

namespace doviridaz {
namespace {

constexpr const char* kIdA = "00112233445566778899aabbccddeeff";
constexpr const char* kIdB = "ffeeddccbbaa99887766554433221100";
constexpr const char* kKeyA = "AgECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g";
constexpr const char* kKeyAHex = "020102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";
constexpr const char* kKeyB = "A2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKD";

// Digits from an independent implementation of the same hashing.
TEST(SafetyNumberTest, BothSidesGetTheSameKnownDigits) {
  const std::string expected = "758334394527519318765610882833840909224398839726586774468196";
  EXPECT_EQ(SafetyNumber::half(kIdA, kKeyA), "758334394527519318765610882833");
  EXPECT_EQ(SafetyNumber::of(kIdA, kKeyA, kIdB, kKeyB), expected);
  EXPECT_EQ(SafetyNumber::of(kIdB, kKeyB, kIdA, kKeyA), expected);
  std::string upper = kKeyAHex;
  for (auto& c : upper)
    c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(SafetyNumber::of(kIdA, upper, kIdB, kKeyB), expected);
  EXPECT_EQ(SafetyNumber::half(kIdA, kKeyAHex), SafetyNumber::half(kIdA, kKeyA));
}

TEST(SafetyNumberTest, KeysOfTheWrongShapeGiveNoNumber) {
  base::Bytes key(33, 7);
  for (auto [size, first] : {std::pair{32, 2}, std::pair{34, 2}, std::pair{33, 4}}) {
    key.assign(size, 7);
    key[0] = static_cast<std::uint8_t>(first);
    const auto text = base::toBase64(key);
    EXPECT_FALSE(SafetyNumber::keyBytes(text)) << size << " " << first;
    EXPECT_FALSE(SafetyNumber::of(kIdA, kKeyA, kIdB, text));
  }
  EXPECT_FALSE(SafetyNumber::keyBytes("not base64 at all!"));
  EXPECT_THROW(SafetyNumber::half(kIdA, "04"), std::invalid_argument);
}

TEST(SafetyNumberTest, GroupsAndScannedCodes) {
  const std::string number(60, '1');
  EXPECT_EQ(SafetyNumber::groups(number).size(), 12u);
  EXPECT_EQ(SafetyNumber::groups(number + "22").size(), 12u);
  EXPECT_EQ(SafetyNumber::groups("0012345"), (std::vector<std::string>{"00123"}));
  EXPECT_EQ(SafetyNumber::compare("  " + SafetyNumber::code(number) + "\n", number), SafetyScan::same);
  EXPECT_EQ(SafetyNumber::compare(SafetyNumber::code(number) + "3", number), SafetyScan::other);
  EXPECT_EQ(SafetyNumber::compare("corvel-safety:2:" + number, number), SafetyScan::notOne);
}

TEST(SafetyNumberTest, AMarkHoldsOnlyForTheKeyItWasMadeFor) {
  core::Sms sms;
  sms.install(std::make_shared<core::MemoryCalls>());
  core::AppState settings(sms);
  settings.set("safety_verified", "[1]");
  EXPECT_TRUE(SafetyNumber::verifiedMarks(settings).empty());
  settings.set("safety_verified", R"({"x":3})");
  EXPECT_TRUE(SafetyNumber::verifiedMarks(settings).empty());

  SafetyNumber::setVerified(settings, kIdB, kKeyB, true);
  EXPECT_TRUE(SafetyNumber::verified(settings, kIdB, kKeyB));
  EXPECT_FALSE(SafetyNumber::verified(settings, kIdB, kKeyA));
  SafetyNumber::setVerified(settings, kIdB, kKeyB, false);
  EXPECT_FALSE(SafetyNumber::verified(settings, kIdB, kKeyB));
}

}  // namespace
}  // namespace doviridaz
