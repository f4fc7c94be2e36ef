#include <gtest/gtest.h>

#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"
#include "base/main_loop.h"

namespace core {
namespace {

TEST(SmsBackend, TestsFollowTheInstalledBackend) {
  struct Case {
    const char* name;
    std::optional<CallsKind> kind;  // none: the phone channel left in place
    bool standalone;
    bool remote, paired, ownNetwork, followsPhone;
  } cases[] = {
      {"phone channel", std::nullopt, false, false, false, true, false},
      {"standalone", CallsKind::standalone, true, true, false, true, false},
      {"linked phone", CallsKind::link, false, true, true, false, true},
      {"own device", CallsKind::deskOwn, false, true, true, true, false},
  };
  for (const auto& c : cases) {
    Sms sms;
    if (c.kind) sms.install(std::make_shared<MemoryCalls>(*c.kind));
    sms.setStandalone(c.standalone);
    EXPECT_EQ(sms.remote(), c.remote) << c.name;
    EXPECT_EQ(sms.paired(), c.paired) << c.name;
    EXPECT_EQ(sms.ownNetwork(), c.ownNetwork) << c.name;
    EXPECT_EQ(sms.followsPhone(), c.followsPhone) << c.name;
  }
}

TEST(SmsBackend, CapabilitiesByBackend) {
  Sms sms;
  EXPECT_TRUE(sms.can("deleteMessage"));
  EXPECT_TRUE(sms.can("anything at all"));
  EXPECT_TRUE(sms.canRecordVoice());

  sms.install(std::make_shared<MemoryCalls>(CallsKind::standalone, std::set<std::string>{"sendVoice"}));
  EXPECT_FALSE(sms.can("sendVoice"));
  EXPECT_FALSE(sms.canRecordVoice());
  sms.setVoiceRecorderFound(true);
  EXPECT_TRUE(sms.canRecordVoice());

  sms.install(std::make_shared<MemoryCalls>(CallsKind::link, std::set<std::string>{"sendVoice"}));
  EXPECT_TRUE(sms.can("sendVoice"));
  EXPECT_FALSE(sms.can("editMessage"));
}

TEST(SmsBackend, PhoneChannelFailsOnAComputer) {
  Sms sms;
  EXPECT_ANY_THROW(base::runUntilDone(sms.prefs()));
}

TEST(SmsPrefs, ReadsWritesAndWaitsForWrites) {
  Sms sms;
  auto calls = std::make_shared<MemoryCalls>();
  sms.install(calls);
  calls->prefs()["look"] = "dark";
  EXPECT_EQ(base::runUntilDone(sms.prefs()), (Prefs{{"look", "dark"}}));

  // With nothing in flight the wait is over at once.
  base::Task<void> none = sms.prefsWritten();
  base::drain();
  EXPECT_TRUE(none.isDone());

  calls->hold(true);
  sms.setPref("look", "light");
  base::Task<void> written = sms.prefsWritten();
  base::drain();
  EXPECT_FALSE(written.isDone());
  calls->release();
  base::runUntilDone(written);
  EXPECT_EQ(calls->prefs()["look"], "light");
  EXPECT_EQ(calls->log().back().arguments, (Json{{"key", "look"}, {"value", "light"}}));
}

TEST(SmsPrefs, FailedWritesAreSwallowedAndWrongShapesFailTheRead) {
  Sms sms;
  auto calls = std::make_shared<MemoryCalls>();
  sms.install(calls);
  calls->fail("setPref", "store is gone");
  EXPECT_NO_THROW(base::runUntilDone(sms.setPref("a", "b")));
  EXPECT_NO_THROW(base::runUntilDone(sms.prefsWritten()));

  calls->answer("prefs", nullptr);
  EXPECT_TRUE(base::runUntilDone(sms.prefs()).empty());
  calls->answer("prefs", Json{{"a", 1}});
  EXPECT_THROW(base::runUntilDone(sms.prefs()), ShapeError);
}

TEST(SmsPalette, NumbersAreCutAndNoneStaysNone) {
  Sms sms;
  auto calls = std::make_shared<MemoryCalls>();
  sms.install(calls);
  calls->answer("systemPalette", nullptr);
  EXPECT_FALSE(base::runUntilDone(sms.systemPalette()).has_value());
  calls->answer("systemPalette", Json{{"accent", 4278190335.7}});
  EXPECT_EQ(base::runUntilDone(sms.systemPalette())->at("accent"), 4278190335);
}

template <typename T>
std::vector<T> collect(base::Stream<T>& stream, const std::vector<Json>& events, Sms& sms) {
  std::vector<T> got;
  base::Subscription s = stream.listen([&](const T& v) { got.push_back(v); });
  for (const auto& e : events)
    sms.deliver(e);
  base::drain();
  return got;
}

TEST(SmsEvents, EventsReachTheirStreamsByType) {
  Sms sms;
  EXPECT_EQ(
      collect(sms.changed(), {Json{{"type", "changed"}}, Json{{"type", "changed"}, {"thread", 7.5}}}, sms),
      (std::vector<std::int64_t>{-1, 7}));
  EXPECT_EQ(
      collect(sms.ringActions(),
              {Json{{"type", "ringAction"}, {"do", 3}}, Json{{"type", "ringAction"}, {"do", "answer"}}}, sms),
      std::vector<std::string>{"answer"});
  auto actions = collect(sms.chatActions(),
                         {Json{{"type", "chatAction"}, {"do", "reply"}, {"thread", 4}},
                          Json{{"type", "chatAction"}, {"do", "reply"}, {"thread", "4"}}},
                         sms);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].text, "");
  EXPECT_EQ(actions[0].thread, 4);
  EXPECT_EQ(collect(sms.sharedFiles(), {Json{{"type", "sharedFiles"}}}, sms).at(0).size(), 0u);
  auto voice = collect(sms.voicePlayback(), {Json{{"type", "voice"}, {"playing", "yes"}}}, sms);
  EXPECT_EQ(voice.at(0).part, -1);
  EXPECT_FALSE(voice.at(0).playing);
  // An "open" whose thread is text does not fit and is dropped; unknown types are ignored.
  EXPECT_TRUE(
      collect(sms.opens(), {Json{{"type", "open"}, {"thread", "x"}}, Json{{"type", "nope"}}}, sms).empty());
  auto opens = collect(sms.opens(), {Json{{"type", "open"}, {"thread", 3.9}, {"desk", true}}}, sms);
  EXPECT_EQ(opens.at(0).thread, 3);
  EXPECT_TRUE(opens.at(0).desk);
}

TEST(SmsEvents, ListensToTheChannelOnce) {
  Sms sms;
  base::Stream<Json> channel;
  sms.listen(channel);
  sms.listen(channel);
  std::vector<std::int64_t> got;
  base::Subscription s = sms.changed().listen([&](std::int64_t t) { got.push_back(t); });
  channel.add(Json{{"type", "changed"}, {"thread", 2}});
  base::drain();
  base::drain();
  EXPECT_EQ(got, std::vector<std::int64_t>{2});
}

TEST(SmsParts, KeepsTheFortyMostRecentlyAskedParts) {
  Sms sms;
  auto calls = std::make_shared<MemoryCalls>();
  sms.install(calls);
  for (std::int64_t id = 1; id <= 41; ++id)
    calls->parts()[id] = {1, 2, 3};
  for (std::int64_t id = 1; id <= 41; ++id)
    sms.part(id);
  base::drain();
  EXPECT_EQ(calls->count("part"), 41u);
  // 41 was asked last and is shared; 1 was dropped and is asked again.
  EXPECT_EQ(*base::runUntilDone(sms.part(41)), (base::Bytes{1, 2, 3}));
  EXPECT_EQ(calls->count("part"), 41u);
  base::runUntilDone(sms.part(1));
  EXPECT_EQ(calls->count("part"), 42u);
}

TEST(SmsParts, EmptyOrFailedPartsAreAskedAgain) {
  Sms sms;
  auto calls = std::make_shared<MemoryCalls>();
  sms.install(calls);
  calls->parts()[5] = {};
  EXPECT_FALSE(base::runUntilDone(sms.part(5)).has_value());
  base::drain();
  EXPECT_FALSE(base::runUntilDone(sms.part(5)).has_value());
  EXPECT_EQ(calls->count("part"), 2u);

  calls->fail("part", "gone");
  EXPECT_ANY_THROW(base::runUntilDone(sms.part(6)));
  base::drain();
  calls->forget("part");
  calls->parts()[6] = {9};
  EXPECT_EQ(*base::runUntilDone(sms.part(6)), base::Bytes{9});
}

}  // namespace
}  // namespace core
