#include <gtest/gtest.h>

#include "app/net/switchboard/envelope.h"
#include "base/bytes.h"

namespace net {
namespace {

std::optional<Envelope> read(std::string_view text) {
  return Envelope::decode(base::bytesOf(text));
}

Envelope make(std::string kind, base::OrderedJson body = base::OrderedJson::object(), bool ack = true) {
  Envelope::Options o;
  o.id = "ab12";
  o.at = 1700000000123;
  o.body = std::move(body);
  o.ack = ack;
  return Envelope(std::move(kind), std::move(o));
}

TEST(EnvelopeWire, EncodesCompactlyInTheFixedKeyOrder) {
  EXPECT_EQ(base::textOf(make("ping").encode()), R"({"i":"ab12","k":"ping","a":1700000000123})");
  EXPECT_EQ(base::textOf(make("ack", {{"i", "x"}}, false).encode()),
            R"({"i":"ab12","k":"ack","a":1700000000123,"b":{"i":"x"},"n":1})");
  EXPECT_EQ(base::textOf(make("text", {{"z", 1}, {"a", "é"}}).withFs({{"d", "dev"}, {"p", 2}}).encode()),
            "{\"i\":\"ab12\",\"k\":\"text\",\"a\":1700000000123,\"b\":{\"z\":1,\"a\":\"\xc3\xa9\"},"
            "\"f\":{\"d\":\"dev\",\"p\":2}}");
}

TEST(EnvelopeWire, NewEnvelopesGetSixteenHexIds) {
  Envelope a("ping"), b("ping");
  EXPECT_EQ(a.id().size(), 16u);
  EXPECT_NE(a.id(), b.id());
  EXPECT_TRUE(a.ack());
}

TEST(EnvelopeWire, EncodeThenDecodeGivesTheSameEnvelope) {
  Envelope e = make("text", {{"t", "hello"}, {"list", {1, 2, 3}}}, false).withFs({{"d", "x"}});
  auto back = Envelope::decode(e.encode());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), e.id());
  EXPECT_EQ(back->kind(), e.kind());
  EXPECT_EQ(back->body(), e.body());
  EXPECT_EQ(back->at(), e.at());
  EXPECT_EQ(back->ack(), e.ack());
  EXPECT_EQ(back->fs(), e.fs());
}

TEST(EnvelopeWire, TheForgivingReaderTakesTheseShapes) {
  struct Case {
    const char* text;
    std::int64_t at;
    bool ack;
    bool hasFs;
    std::size_t bodyKeys;
  };
  const Case cases[] = {
      {R"({"i":"a","k":"x"})", 0, true, false, 0},
      {R"({"i":"a","k":"x","a":null,"b":null})", 0, true, false, 0},
      {R"({"i":"a","k":"x","a":12.9})", 12, true, false, 0},
      {R"({"i":"a","k":"x","a":-12.9})", -12, true, false, 0},
      {R"({"i":"a","k":"x","b":{}})", 0, true, false, 0},
      {R"({"i":"a","k":"x","b":{"q":1}})", 0, true, false, 1},
      {R"({"i":"a","k":"x","n":1})", 0, false, false, 0},
      {R"({"i":"a","k":"x","n":1.0})", 0, false, false, 0},
      {R"({"i":"a","k":"x","n":2})", 0, true, false, 0},
      {R"({"i":"a","k":"x","n":"1"})", 0, true, false, 0},
      {R"({"i":"a","k":"x","n":true})", 0, true, false, 0},
      {R"({"i":"a","k":"x","f":[]})", 0, true, false, 0},
      {R"({"i":"a","k":"x","f":"b"})", 0, true, false, 0},
      {R"({"i":"a","k":"x","f":{"d":"1"}})", 0, true, true, 0},
      {R"({"k":"x","i":"a","extra":[1,2]})", 0, true, false, 0},
  };
  for (const auto& c : cases) {
    auto e = read(c.text);
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->at(), c.at) << c.text;
    EXPECT_EQ(e->ack(), c.ack) << c.text;
    EXPECT_EQ(e->fs().has_value(), c.hasFs) << c.text;
    EXPECT_EQ(e->body().size(), c.bodyKeys) << c.text;
  }
  EXPECT_TRUE(read(R"({"i":")" + std::string(64, 'a') + R"(","k":"x"})"));
  // 64 characters counted as the system counts them: a letter outside the basic plane takes two.
  EXPECT_TRUE(read("{\"i\":\"" + std::string(62, 'a') + "\xf0\x9f\x98\x80\",\"k\":\"x\"}"));
  EXPECT_FALSE(read("{\"i\":\"" + std::string(63, 'a') + "\xf0\x9f\x98\x80\",\"k\":\"x\"}"));
}

TEST(EnvelopeWire, TheReaderRefusesTheseShapes) {
  const std::string tooLong = R"({"i":")" + std::string(65, 'a') + R"(","k":"x"})";
  const std::string refused[] = {
      "",
      "[]",
      "null",
      "\"text\"",
      R"({"i":"a"})",
      R"({"k":"x"})",
      R"({"i":"","k":"x"})",
      R"({"i":1,"k":"x"})",
      R"({"i":"a","k":2})",
      tooLong,
      R"({"i":"a","k":"x","b":[]})",
      R"({"i":"a","k":"x","b":"x"})",
      R"({"i":"a","k":"x","a":"12"})",
      R"({"i":"a","k":"x","a":true})",
      R"({"i":"a","k":"x","a":1e300})",
      R"({"i":"a","k":"x","a":18446744073709551615})",
      R"({"i":"a","k":"x"} trailing)",
      "{\"i\":\"a\xff\",\"k\":\"x\"}",
      "{\"i\":\"a\xc0\xaf\",\"k\":\"x\"}",
      "{\"i\":\"a\xed\xa0\x80\",\"k\":\"x\"}",
      "{\"i\":\"a\",\"k\":\"x\",\"b\":{\"t\":\"\xe2\x82\"}}",
  };
  for (const auto& text : refused) EXPECT_FALSE(read(text)) << text;
}

TEST(EnvelopeWire, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  auto nested = [](int levels) {
    return R"({"i":"a","k":"x","b":{"d":)" + std::string(levels, '[') + std::string(levels, ']') + "}}";
  };
  EXPECT_TRUE(read(nested(Envelope::maxNesting - 2)));
  EXPECT_FALSE(read(nested(Envelope::maxNesting - 1)));
  EXPECT_FALSE(read(nested(30000)));
  // Brackets inside texts do not count.
  EXPECT_TRUE(read(R"({"i":"a","k":"x","b":{"t":")" + std::string(100, '[') + R"(\""}})"));
}

TEST(EnvelopeWire, NobodyWroteAndText) {
  EXPECT_TRUE(make("ack").nobodyWrote());
  EXPECT_TRUE(make("ping").nobodyWrote());
  EXPECT_TRUE(make("buddy", {{"s", "vo"}}).nobodyWrote());
  EXPECT_FALSE(make("buddy", {{"s", "hi"}}).nobodyWrote());
  EXPECT_FALSE(make("buddy").nobodyWrote());
  EXPECT_FALSE(make("text").nobodyWrote());
  EXPECT_EQ(make("ping").toString(), "Envelope(ping ab12)");
}

}  // namespace
}  // namespace net
