#include "engine/standard_codec.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using base::Bytes;

Bytes hex(const char* h) {
  return *base::fromHex(h);
}

struct Fixture {
  const char* name;
  EncodableValue value;
  const char* bytes;
};

// Byte-exact encodings of the standard codec, one per type and size class.
TEST(StandardMessageCodec, EncodesEveryTypeByteExactAndDecodesItBack) {
  const Fixture fixtures[] = {
      {"null", EncodableValue(), "00"},
      {"true", EncodableValue(true), "01"},
      {"false", EncodableValue(false), "02"},
      {"int32", EncodableValue(std::int32_t{-2}), "03feffffff"},
      {"int64", EncodableValue(std::int64_t{1} << 40), "040000000000010000"},
      {"float64 aligned to 8", EncodableValue(1.0), "0600000000000000000000000000f03f"},
      {"string", EncodableValue("héllo"), "070668c3a96c6c6f"},
      {"uint8 list", EncodableValue(std::vector<std::uint8_t>{1, 2, 255}), "08030102ff"},
      {"int32 list aligned to 4", EncodableValue(std::vector<std::int32_t>{1, -1}),
       "0902000001000000ffffffff"},
      {"int64 list aligned to 8", EncodableValue(std::vector<std::int64_t>{7}),
       "0a010000000000000700000000000000"},
      {"float64 list", EncodableValue(std::vector<double>{-2.0}), "0b0100000000000000000000000000c0"},
      {"float32 list", EncodableValue(std::vector<float>{1.0f}), "0e0100000000803f"},
      {"list", EncodableValue(EncodableList{std::int32_t{1}, "a"}),
       "0c0203010000000701"
       "61"},
      {"map keeps order", EncodableValue(EncodableMap{{"b", EncodableValue()}, {"a", true}}),
       "0d020701620007016101"},
      {"empty list", EncodableValue(EncodableList{}), "0c00"},
  };
  for (const auto& f : fixtures) {
    EXPECT_EQ(base::toHex(StandardMessageCodec::encode(f.value)), f.bytes) << f.name;
    auto decoded = StandardMessageCodec::decode(hex(f.bytes));
    ASSERT_TRUE(decoded) << f.name;
    EXPECT_EQ(*decoded, f.value) << f.name;
  }
}

TEST(StandardMessageCodec, SizesUseOneThreeOrFiveBytes) {
  const std::pair<std::size_t, const char*> cases[] = {
      {253, "07fd"}, {254, "07fefe00"}, {65535, "07feffff"}, {65536, "07ff00000100"}};
  for (auto [n, prefix] : cases) {
    const Bytes encoded = StandardMessageCodec::encode(EncodableValue(std::string(n, 'x')));
    const std::string h = base::toHex(encoded);
    EXPECT_EQ(h.substr(0, std::string(prefix).size()), prefix) << n;
    EXPECT_EQ(StandardMessageCodec::decode(encoded)->string()->size(), n);
  }
}

TEST(StandardMessageCodec, AlignmentCountsFromTheStartOfTheMessage) {
  // Inside a list the double sits after three bytes of header, so five bytes of padding come first.
  EXPECT_EQ(base::toHex(StandardMessageCodec::encode(EncodableValue(EncodableList{1.5}))),
            "0c01060000000000"
            "000000000000f83f");
}

TEST(StandardMessageCodec, RefusesMalformedMessagesWithoutCrashing) {
  for (const char* bad : {"", "0f", "03ffff", "0705616263", "0cff", "0dffffffff7f", "0c01", "0c0200", "0901",
                          "0bff01000000", "07fe", "0001"}) {
    EXPECT_FALSE(StandardMessageCodec::decode(hex(bad))) << bad;
  }
  // Deep nesting from hostile input is refused rather than exhausting the stack.
  Bytes deep(100000, 0x0c);
  for (std::size_t i = 1; i < deep.size(); i += 2)
    deep[i] = 0x01;
  EXPECT_FALSE(StandardMessageCodec::decode(deep));
}

TEST(StandardMethodCodec, CallsAndEnvelopesByteExact) {
  EXPECT_EQ(base::toHex(StandardMethodCodec::encodeMethodCall({"take", {}})),
            "0704"
            "74616b65"
            "00");
  EXPECT_EQ(
      base::toHex(StandardMethodCodec::encodeResult(MethodResult::success(EncodableList{"zelkomsg:x"}))),
      "000c01070a"
      "7a656c6b6f6d73673a78");
  EXPECT_EQ(base::toHex(StandardMethodCodec::encodeResult(MethodResult::error("E", "m"))),
            "01070145"
            "07016d"
            "00");
  EXPECT_EQ(base::toHex(StandardMethodCodec::encodeResult(MethodResult::error("E"))),
            "0107014500"
            "00");
  EXPECT_TRUE(StandardMethodCodec::encodeResult(MethodResult::notImplemented()).empty());

  auto call = StandardMethodCodec::decodeMethodCall(hex("07046f70656e07027a7a"));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, "open");
  EXPECT_EQ(*call->arguments.string(), "zz");
  EXPECT_FALSE(
      StandardMethodCodec::decodeMethodCall(hex("0300000000"
                                                "00")));  // name must be a string

  auto error =
      StandardMethodCodec::decodeResult(hex("0107014507016d00"
                                            "0700"));  // with a trailing trace
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, MethodResult::Kind::error);
  EXPECT_EQ(error->errorCode, "E");
  EXPECT_EQ(error->errorMessage, "m");
  EXPECT_EQ(StandardMethodCodec::decodeResult({})->kind, MethodResult::Kind::notImplemented);
  EXPECT_FALSE(StandardMethodCodec::decodeResult(hex("02")));
  EXPECT_FALSE(
      StandardMethodCodec::decodeResult(hex("0000"
                                            "00")));
}

}  // namespace
}  // namespace engine
