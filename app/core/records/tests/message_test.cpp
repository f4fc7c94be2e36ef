#include "app/core/records/message.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/records/shape_error.h"

namespace core {
namespace {

Json base(Json extra = Json::object()) {
  Json map = {{"id", 7}, {"kind", "sms"}, {"date", 0}};
  map.update(extra);
  return map;
}

TEST(MessageRecord, TheSmallestMapGivesTheDefaults) {
  const Message m = Message::from(base());
  EXPECT_EQ(m.address, "");
  EXPECT_EQ(m.body, "");
  EXPECT_EQ(m.state, "sent");
  EXPECT_FALSE(m.outgoing);
  EXPECT_TRUE(m.read);
  EXPECT_TRUE(m.parts.empty());
  EXPECT_TRUE(m.reactions.empty());
  EXPECT_FALSE(m.original || m.notice || m.why || m.missing || m.via);
  EXPECT_EQ(m.key(), "sms:7");
}

TEST(MessageRecord, FieldRules) {
  struct Case {
    const char* what;
    Json extra;
    std::function<bool(const Message&)> holds;
  } cases[] = {
      {"read as text is still read", {{"read", "no"}}, [](const Message& m) { return m.read; }},
      {"read false is unread", {{"read", false}}, [](const Message& m) { return !m.read; }},
      {"outgoing as text is not outgoing",
       {{"outgoing", "true"}},
       [](const Message& m) { return !m.outgoing; }},
      {"encrypted 1 is not encrypted", {{"encrypted", 1}}, [](const Message& m) { return !m.encrypted; }},
      {"a real id is cut", {{"id", 7.9}}, [](const Message& m) { return m.id == 7; }},
      {"a real date is cut", {{"date", 1500.6}}, [](const Message& m) { return epochMsOf(m.date) == 1500; }},
      {"null counts as missing", {{"body", nullptr}}, [](const Message& m) { return m.body.empty(); }},
      {"reactions take text forms",
       {{"reactions", {"\xF0\x9F\x91\x8D", 3, nullptr}}},
       [](const Message& m) {
         return m.reactions == std::vector<std::string>{"\xF0\x9F\x91\x8D", "3", "null"};
       }},
      {"a part with only an id",
       {{"parts", {{{"id", 1}}}}},
       [](const Message& m) { return m.parts.size() == 1 && m.parts[0].type.empty() && !m.parts[0].name; }},
      {"unknown keys are ignored", {{"extra", {1, 2}}}, [](const Message& m) { return m.id == 7; }},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(c.holds(Message::from(base(c.extra)))) << c.what;
}

TEST(MessageRecord, WrongShapesFailTheWholeRead) {
  const Json bad[] = {
      Json{{"kind", "sms"}, {"date", 0}},
      Json{{"id", "7"}, {"kind", "sms"}, {"date", 0}},
      Json{{"id", 7}, {"date", 0}},
      Json{{"id", 7}, {"kind", "sms"}},
      base({{"address", 5}}),
      base({{"state", false}}),
      base({{"parts", 5}}),
      base({{"parts", {5}}}),
      base({{"parts", {{{"type", "image/png"}}}}}),
      base({{"reactions", "x"}}),
      base({{"notice", 1}}),
      base({{"date", 8'640'000'000'000'001}}),
      Json::array(),
  };
  for (const auto& map : bad) {
    EXPECT_THROW(Message::from(map), ShapeError) << map.dump();
    EXPECT_FALSE(Message::fromJson(map).has_value());
  }
}

TEST(MessageRecord, KeysAndRoundTrip) {
  Message pending = Message::from(base({{"id", -3}, {"kind", "pending"}, {"state", "sending"}}));
  EXPECT_EQ(pending.key(), "pending:-3");
  const Message full = Message::from(base({{"parts", {{{"id", 2}, {"type", "image/png"}, {"name", "a.png"}}}},
                                           {"via", "net"},
                                           {"read", false},
                                           {"reactions", {"x"}}}));
  EXPECT_EQ(Message::from(full.toJson()), full);
}

TEST(AttachmentRecord, Tests) {
  struct Case {
    const char* type;
    std::optional<std::string> name;
    bool image, sticker, audio;
    const char* ending;
  } cases[] = {
      {"video/quicktime", "clip.MOV", false, false, false, "mov"},
      {"audio/amr", "clip", false, false, true, "amr"},
      {"video/mp4", "clip.abcde", false, false, false, "mp4"},
      {"", "stickers/zelko-sticker-7.webp", true, true, false, "webp"},
      {"application/octet-stream", "voice.OPUS", false, false, true, "opus"},
      {"text/plain", "voice.OPUS", false, false, false, "opus"},
      {"image/png", std::nullopt, true, false, false, "mp4"},
      {"application/ogg", "x", false, false, true, "mp4"},
      {"audio/3gpp", std::nullopt, false, false, true, "3gp"},
      {"audio/mpeg", "song", false, false, true, "m4a"},
      {"video/webm", std::nullopt, false, false, false, "webm"},
      {"", "drawing.svg", false, false, false, "svg"},
  };
  for (const auto& c : cases) {
    const Attachment a{1, c.type, c.name};
    const std::string what = std::string(c.type) + " " + c.name.value_or("(none)");
    EXPECT_EQ(a.isImage(), c.image) << what;
    EXPECT_EQ(a.isSticker(), c.sticker) << what;
    EXPECT_EQ(a.isAudio(), c.audio) << what;
    EXPECT_EQ(a.ending(), c.ending) << what;
  }
}

TEST(MmsAttemptRecord, LineInLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 1 May 2024 09:30 UTC.
  const MmsAttempt worked = MmsAttempt::from(Json{{"at", 1714555800000}, {"ok", true}, {"detail", "sent"}});
  EXPECT_EQ(worked.line(), "worked: sent (2024-05-01 09:30)");
  const MmsAttempt failed = MmsAttempt::from(Json{{"at", 0}, {"ok", 1}});
  EXPECT_EQ(failed.line().rfind("failed", 0), 0u);
  EXPECT_THROW(MmsAttempt::from(Json{{"ok", true}}), ShapeError);
}

}  // namespace
}  // namespace core
