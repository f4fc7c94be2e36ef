#include "base/bytes.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace base {
namespace {

TEST(Bytes, HexRoundTripAndRefusals) {
  const Bytes b{0x00, 0x01, 0xab, 0xff};
  EXPECT_EQ(toHex(b), "0001abff");
  EXPECT_EQ(fromHex("0001ABff"), b);
  EXPECT_EQ(fromHex(""), Bytes{});
  EXPECT_FALSE(fromHex("abc"));
  EXPECT_FALSE(fromHex("zz"));
}

// RFC 4648 section 10.
TEST(Bytes, Base64Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : cases) {
    EXPECT_EQ(toBase64(bytesOf(plain)), coded);
    EXPECT_EQ(fromBase64(coded), bytesOf(plain)) << coded;
  }
}

TEST(Bytes, Base64UrlAlphabetAndPadding) {
  const Bytes b{0xfb, 0xff, 0xbf};
  EXPECT_EQ(toBase64(b), "+/+/");
  EXPECT_EQ(toBase64Url(b), "-_-_");
  EXPECT_EQ(toBase64Url(Bytes{0xff}), "_w");
  EXPECT_EQ(toBase64Url(Bytes{0xff}, true), "_w==");
  EXPECT_EQ(fromBase64Url("_w"), Bytes{0xff});
  EXPECT_EQ(fromBase64Url("_w=="), Bytes{0xff});
}

TEST(Bytes, Base64Refusals) {
  for (const char* bad : {"Zg=", "Z", "Zh==", "Zm9v!", "-_-_", "Zg==Zg==", "===="}) {
    EXPECT_FALSE(fromBase64(bad)) << bad;
  }
  EXPECT_FALSE(fromBase64Url("+/+/"));
}

TEST(Bytes, ConstantTimeEquality) {
  EXPECT_TRUE(equalInConstantTime(Bytes{1, 2, 3}, Bytes{1, 2, 3}));
  EXPECT_FALSE(equalInConstantTime(Bytes{1, 2, 3}, Bytes{1, 2, 4}));
  EXPECT_FALSE(equalInConstantTime(Bytes{1, 2}, Bytes{1, 2, 3}));
}

TEST(Json, RecordReadingRules) {
  const Json j = *parseJson(R"({"s":"x","n":3.9,"t":true,"f":"true","i":-7,"o":{}})");
  EXPECT_EQ(readString(j, "s"), "x");
  EXPECT_EQ(readString(j, "n"), "");
  EXPECT_EQ(readString(j, "missing"), "");
  EXPECT_TRUE(readTrue(j, "t"));
  EXPECT_FALSE(readTrue(j, "f"));
  EXPECT_FALSE(readTrue(j, "missing"));
  EXPECT_EQ(readInt(j, "n"), 3);
  EXPECT_EQ(readInt(j, "i"), -7);
  EXPECT_FALSE(readInt(j, "s"));
  EXPECT_FALSE(parseJson("{\"a\":"));
  EXPECT_FALSE(parseJson("1 2"));
}

TEST(Json, OrderedKeepsKeyOrderInCompactText) {
  OrderedJson j;
  j["z"] = 1;
  j["a"] = "b";
  EXPECT_EQ(compact(j), R"({"z":1,"a":"b"})");
}

}  // namespace
}  // namespace base
