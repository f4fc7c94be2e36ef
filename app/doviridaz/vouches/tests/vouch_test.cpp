#include "app/doviridaz/vouches/vouch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/doviridaz/vouches/tests/test_account.h"
#include "app/doviridaz/vouches/vouch_label.h"

namespace doviridaz {
namespace {

using testing::TestAccount;

const std::string kBy(32, 'a');
const std::string kFor(32, 'b');
const std::string kSig64 = base::toBase64(base::Bytes(64, 7));

base::Json entry(base::Json changes) {
  base::Json value = {{"b", kBy}, {"f", kFor}, {"t", 1'700'000'000'000}, {"s", kSig64}};
  for (auto& [key, v] : changes.items()) {
    if (v.is_null()) {
      value.erase(key);
    } else {
      value[key] = v;
    }
  }
  return value;
}

TEST(Vouch, ReaderTakesOnlyWellShapedVouches) {
  struct Case {
    const char* what;
    base::Json changes;
    bool reads;
    bool yes;
  };
  const Case cases[] = {
      {"plain", base::Json::object(), true, true},
      {"x 1 takes back", {{"x", 1}}, true, false},
      {"x true", {{"x", true}}, true, true},
      {"x text", {{"x", "1"}}, true, true},
      {"x 0", {{"x", 0}}, true, true},
      {"t zero", {{"t", 0}}, false, true},
      {"t negative", {{"t", -5}}, false, true},
      {"t fraction", {{"t", 1.5}}, false, true},
      {"t text", {{"t", "17"}}, false, true},
      {"s 101 characters", {{"s", kSig64 + std::string(13, '=')}}, false, true},
      {"sig 63 bytes", {{"s", base::toBase64(base::Bytes(63, 1))}}, false, true},
      {"sig 65 bytes", {{"s", base::toBase64(base::Bytes(65, 1))}}, false, true},
      {"s not base64", {{"s", std::string(88, '*')}}, false, true},
      {"b upper case", {{"b", std::string(32, 'A')}}, false, true},
      {"f short", {{"f", std::string(31, 'b')}}, false, true},
      {"no f", {{"f", nullptr}}, false, true},
      {"no s", {{"s", nullptr}}, false, true},
  };
  for (const auto& c : cases) {
    auto vouch = Vouch::fromJson(entry(c.changes));
    EXPECT_EQ(vouch.has_value(), c.reads) << c.what;
    if (vouch) {
      EXPECT_EQ(vouch->yes, c.yes) << c.what;
    }
  }
  EXPECT_FALSE(Vouch::fromJson(base::Json::array()));
  EXPECT_FALSE(Vouch::fromJson(base::Json("text")));
}

TEST(Vouch, GivenForIdWinsAndFormsRoundTrip) {
  const std::string other(32, 'c');
  auto vouch = Vouch::fromJson(entry({{"x", 1}}), other);
  ASSERT_TRUE(vouch);
  EXPECT_EQ(vouch->forId, other);
  EXPECT_EQ(base::compact(vouch->toJson()), R"({"b":")" + kBy + R"(","f":")" + other +
                                                R"(","t":1700000000000,"s":")" + kSig64 + R"(","x":1})");
  EXPECT_EQ(base::compact(vouch->carried()),
            R"({"b":")" + kBy + R"(","t":1700000000000,"s":")" + kSig64 + R"(","x":1})");
  // The carried form reads back only with the person it is about.
  EXPECT_FALSE(Vouch::fromJson(base::Json(vouch->carried())));
  EXPECT_EQ(Vouch::fromJson(base::Json(vouch->carried()), other), vouch);
}

TEST(Vouch, GoodFromADayAheadUntilAYearHasPassed) {
  Vouch vouch;
  vouch.at = 1'700'000'000'000;
  EXPECT_TRUE(vouch.goodAt(vouch.at - Vouch::kAheadMs));
  EXPECT_FALSE(vouch.goodAt(vouch.at - Vouch::kAheadMs - 1));
  EXPECT_TRUE(vouch.goodAt(vouch.at + Vouch::kLifeMs - 1));
  EXPECT_FALSE(vouch.goodAt(vouch.at + Vouch::kLifeMs));
  EXPECT_EQ(vouch.until(), vouch.at + 31'536'000'000);
}

TEST(Vouch, SignedBytesAreTheLabelAndTheFieldsByLines) {
  const std::string key(44, 'K');
  EXPECT_EQ(base::textOf(Vouch::signedBytes(kBy, kFor, key, true, 42)),
            "zelko-vouch v1\n" + kBy + "\n" + kFor + "\n" + key + "\nyes\n42");
  EXPECT_EQ(base::textOf(Vouch::signedBytes(kBy, kFor, key, false, 1'700'000'000'123)),
            "zelko-vouch v1\n" + kBy + "\n" + kFor + "\n" + key + "\nno\n1700000000123");
  EXPECT_EQ(Vouch::signedBytes(kBy, kFor, key, true, 1).size(), 15u + 33 + 33 + 45 + 4 + 1);
}

TEST(Vouch, ChecksOnlyTheRightKeysAndSignature) {
  auto alice = TestAccount::make();
  auto bob = TestAccount::make();
  auto carol = TestAccount::make();
  Vouch vouch;
  vouch.by = alice.id;
  vouch.forId = bob.id;
  vouch.at = 1'700'000'000'000;
  vouch.sig = alice.sign(Vouch::signedBytes(alice.id, bob.id, bob.key, true, vouch.at));
  EXPECT_TRUE(vouch.checks(alice.key, bob.key));
  EXPECT_FALSE(vouch.checks(carol.key, bob.key)) << "signer key of another id";
  EXPECT_FALSE(vouch.checks(alice.key, carol.key)) << "key of someone else vouched for";
  EXPECT_FALSE(vouch.checks("not base64!", bob.key));
  EXPECT_FALSE(vouch.checks(alice.key, ""));
  Vouch flipped = vouch;
  flipped.yes = false;
  EXPECT_FALSE(flipped.checks(alice.key, bob.key));
  Vouch forged = vouch;
  forged.sig = carol.sign(Vouch::signedBytes(alice.id, bob.id, bob.key, true, vouch.at));
  EXPECT_FALSE(forged.checks(alice.key, bob.key));
}

TEST(Vouch, LabelMatchesTheSharedTable) {
  std::ifstream in(std::string(ZELKO_SOURCE_DIR) + "/../shared/design/wire-labels.md");
  if (!in) GTEST_SKIP() << "the shared label table is not beside the checkout";
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.rfind("| vouch statement label |", 0) != 0) continue;
    found = true;
    EXPECT_NE(line.find("`\"" + std::string(kVouchStatement) + "\"`"), std::string::npos) << line;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(kVouchStatement.size(), 14u);
}

}  // namespace
}  // namespace doviridaz
