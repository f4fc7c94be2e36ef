// The named calls: the argument maps they send and how they read their answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"
#include "base/main_loop.h"

namespace core {
namespace {

class SmsCallsTest : public ::testing::Test {
 protected:
  void use(CallsKind kind, bool standalone) {
    calls = std::make_shared<MemoryCalls>(kind);
    sms.install(calls);
    sms.setStandalone(standalone);
  }
  const MemoryCalls::Call& last() const { return calls->log().back(); }

  Sms sms;
  std::shared_ptr<MemoryCalls> calls = std::make_shared<MemoryCalls>();
  void SetUp() override {
    sms.install(calls);
    sms.setStandalone(true);
  }
};

TEST_F(SmsCallsTest, ThreadCallsSendTheirKeys) {
  calls->answer("setOpenThread", nullptr);
  base::runUntilDone(sms.setOpenThread(std::nullopt));
  EXPECT_EQ(last().arguments, (Json{{"thread", -1}}));

  calls->answer("send", 4);
  EXPECT_EQ(base::runUntilDone(sms.send({"+1"}, "hi")), 4);
  EXPECT_EQ(last().arguments, (Json{{"addresses", {"+1"}}, {"body", "hi"}, {"attachments", Json::array()}}));

  Message message;
  message.id = 9;
  message.kind = "mms";
  base::runUntilDone(sms.deleteMessage(message));
  EXPECT_EQ(last().arguments, (Json{{"kind", "mms"}, {"id", 9}}));

  calls->answer("send", nullptr);
  EXPECT_THROW(base::runUntilDone(sms.send({"+1"}, "hi")), ShapeError);
  calls->answer("threadFor", "7");
  EXPECT_THROW(base::runUntilDone(sms.threadFor({"+1"})), ShapeError);
}

TEST_F(SmsCallsTest, AnswersWithDefaults) {
  calls->answer("archivedCount", nullptr);
  EXPECT_EQ(base::runUntilDone(sms.archivedCount()), 0);
  calls->answer("messages", nullptr);
  EXPECT_TRUE(base::runUntilDone(sms.messages(1, 20)).empty());
  calls->answer("messages", Json::array({5}));
  EXPECT_THROW(base::runUntilDone(sms.messages(1, 20)), ShapeError);
  calls->answer("conversation", nullptr);
  EXPECT_FALSE(base::runUntilDone(sms.conversation(1)).has_value());
  calls->answer("pickImages", Json::array({"a", 1}));
  EXPECT_THROW(base::runUntilDone(sms.pickImages()), ShapeError);
}

TEST_F(SmsCallsTest, CacheCopyAsksOnlyForContentPaths) {
  EXPECT_EQ(base::runUntilDone(sms.cacheCopy("/tmp/a.png")), "/tmp/a.png");
  EXPECT_EQ(calls->count("cacheCopy"), 0u);
  calls->answer("cacheCopy", "/cache/a.png");
  EXPECT_EQ(base::runUntilDone(sms.cacheCopy("content://media/1")), "/cache/a.png");
  EXPECT_EQ(last().arguments, (Json{{"uri", "content://media/1"}}));
  calls->answer("cacheCopy", nullptr);
  EXPECT_ANY_THROW(base::runUntilDone(sms.cacheCopy("content://media/1")));
}

TEST_F(SmsCallsTest, DescribesFiles) {
  calls->answer("describeFiles",
                Json::array({Json{{"uri", "u"}}, 5, Json{{"uri", 3}, {"name", 7}, {"size", 9.5}}}));
  const auto files = base::runUntilDone(sms.describeFiles({"u"}));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].mime, "application/octet-stream");
  EXPECT_EQ(files[0].name, "file");
  EXPECT_EQ(files[0].size, -1);
  EXPECT_EQ(files[0].uri, "u");
  EXPECT_EQ(files[1].uri, "3");
  EXPECT_EQ(files[1].name, "7");
  EXPECT_EQ(files[1].size, 9);
  calls->answer("keepFile", Json{{"path", "/p"}, {"name", "n"}});
  EXPECT_THROW(base::runUntilDone(sms.keepFile("u")), ShapeError);
}

TEST_F(SmsCallsTest, MarkReadAndArchiveAnnounceOnlyDoneWork) {
  std::vector<std::int64_t> read, changed;
  auto r = sms.read().listen([&](std::int64_t t) { read.push_back(t); });
  auto c = sms.changed().listen([&](std::int64_t t) { changed.push_back(t); });
  base::runUntilDone(sms.markRead(3));
  calls->fail("archive", "refused");
  EXPECT_ANY_THROW(base::runUntilDone(sms.archive(4, true)));
  calls->forget("archive");
  base::runUntilDone(sms.archive(5, true));
  base::drain();
  EXPECT_EQ(read, std::vector<std::int64_t>{3});
  EXPECT_EQ(changed, std::vector<std::int64_t>{5});
}

TEST_F(SmsCallsTest, PhotosShareRequestsAndRetryFailures) {
  calls->answer("photo", Json::array({1, 2}));
  base::Task<std::optional<base::Bytes>> first = sms.photo("p");
  base::Task<std::optional<base::Bytes>> again = sms.photo("p");
  EXPECT_EQ(*base::runUntilDone(again), (base::Bytes{1, 2}));
  EXPECT_EQ(calls->count("photo"), 1u);
  calls->fail("photo", "offline");
  EXPECT_ANY_THROW(base::runUntilDone(sms.photo("q")));
  base::drain();
  calls->answer("photo", Json::array({3}));
  EXPECT_EQ(*base::runUntilDone(sms.photo("q")), base::Bytes{3});
}

TEST(SmsStatusRecord, Flags) {
  EXPECT_FALSE(SmsStatus::from(Json{{"isDefault", "true"}}).isDefault);
  EXPECT_FALSE(SmsStatus::from(Json{{"bubbles", 1}}).bubbles);
  EXPECT_FALSE(SmsStatus::from(Json{{"battery", "yes"}}).battery);
  EXPECT_EQ(SmsStatus::from(Json{{"battery", false}}).battery, false);
  EXPECT_FALSE(SmsStatus::from(Json{{"bridge", true}}).usable());
  EXPECT_TRUE(SmsStatus::from(Json{{"bridge", true}, {"sms", true}}).usable());
  EXPECT_TRUE(SmsStatus::from(Json{{"isDefault", true}}).usable());
}

TEST(MmsStatusRecord, SimAndReport) {
  EXPECT_TRUE(MmsStatus::from(Json{{"sim", nullptr}}).sim);
  EXPECT_FALSE(MmsStatus::from(Json{{"sim", false}}).sim);
  EXPECT_THROW(MmsStatus::from(Json{{"lastSend", 5}}), ShapeError);
  setenv("TZ", "UTC", 1);
  tzset();
  const MmsStatus s =
      MmsStatus::from(Json{{"maxBytes", 307200},
                           {"carrier", "Tel"},
                           {"dataOn", false},
                           {"lastSend", {{"at", 1714555800000}, {"ok", true}, {"detail", "sent"}}},
                           {"waiting", 2}});
  EXPECT_EQ(s.report(),
            "Corvel 0.13.46, picture messages\nCarrier: Tel\nSIM for texts: yes\nMobile data: off\n"
            "Allowed by the carrier's settings: not said\nLargest message: 300 KB\n"
            "Last sent: worked: sent (2024-05-01 09:30)\nLast fetched: none yet\nWaiting to be fetched: 2");
  EXPECT_NE(MmsStatus::from(Json{{"maxBytes", 1023}}).report().find("Largest message: 0 KB"),
            std::string::npos);
}

TEST_F(SmsCallsTest, PhoneStatusCalls) {
  calls->answer("arriving", Json{{"lastReceived", 0}});
  EXPECT_EQ(epochMsOf(*base::runUntilDone(sms.arriving()).lastReceived), 0);
  calls->answer("arriving", Json::array());
  EXPECT_FALSE(base::runUntilDone(sms.arriving()).texts.has_value());
  calls->answer("status", nullptr);
  EXPECT_THROW(base::runUntilDone(sms.status()), ShapeError);
  calls->answer("requestSms", nullptr);
  EXPECT_FALSE(base::runUntilDone(sms.requestSms()).usable());
  calls->answer("mmsStatus", nullptr);
  EXPECT_TRUE(base::runUntilDone(sms.mmsStatus()).sim);
  calls->fail("rcsGroup", "no");
  EXPECT_FALSE(base::runUntilDone(sms.isRcsGroup(1)));
}

TEST_F(SmsCallsTest, UpkeepCalls) {
  calls->answer("deskPeek", Json::object());
  EXPECT_EQ(base::runUntilDone(sms.pairingCodeName("c")), "A computer");
  calls->answer("deskScan", Json{{"denied", "yes"}});
  const ScannedCode scanned = base::runUntilDone(sms.scanPairingCode());
  EXPECT_FALSE(scanned.denied);
  EXPECT_FALSE(scanned.text);
  calls->answer("deskAddresses", Json::array({1, "192.168.1.2"}));
  EXPECT_EQ(base::runUntilDone(sms.phoneAddresses()), (std::vector<std::string>{"1", "192.168.1.2"}));
  calls->answer("updateCheck", nullptr);
  base::runUntilDone(sms.updateCheck());
  EXPECT_EQ(last().arguments, (Json{{"install", false}}));
  calls->answer("deskBegin", Json::object());
  EXPECT_EQ(base::runUntilDone(sms.beginPairing("123")).phase, "none");
  EXPECT_EQ(last().arguments, (Json{{"code", "123"}, {"mode", nullptr}}));
  calls->answer("devLogRead", nullptr);
  EXPECT_TRUE(base::runUntilDone(sms.devLogRead()).lines.empty());
  EXPECT_EQ(last().arguments, (Json{{"version", "0.13.46"}}));
}

TEST(UpdateStateRecord, Defaults) {
  const UpdateState empty = UpdateState::from(Json::object());
  EXPECT_EQ(empty.phase, "idle");
  EXPECT_EQ(empty.current, "");
  EXPECT_EQ(empty.source, "");
  EXPECT_TRUE(empty.autoUpdate && empty.canInstall);
  EXPECT_FALSE(empty.available || empty.progress || empty.error || empty.required);
  EXPECT_FALSE(UpdateState::from(Json{{"auto", false}}).autoUpdate);
  EXPECT_EQ(UpdateState::from(Json{{"progress", 1}}).progress, 1.0);
  EXPECT_THROW(UpdateState::from(Json{{"progress", "1"}}), ShapeError);
}

TEST_F(SmsCallsTest, RestartWaitsForSettingsWrites) {
  calls->answer("restartApp", nullptr);
  calls->hold(true);
  sms.setPref("k", "v");
  base::Task<bool> restart = sms.restartApp();
  base::drain();
  EXPECT_EQ(calls->count("restartApp"), 0u);
  calls->hold(false);
  calls->release();
  EXPECT_FALSE(base::runUntilDone(restart));
  EXPECT_EQ(calls->log().back().method, "restartApp");
}

TEST_F(SmsCallsTest, LinksOfOtherSchemesAreRefused) {
  calls->answer("openLink", true);
  EXPECT_TRUE(base::runUntilDone(sms.openLink("https://example.org")));
  EXPECT_FALSE(base::runUntilDone(sms.openLink("file:///etc/passwd")));
  EXPECT_FALSE(base::runUntilDone(sms.openLink("javascript:alert(1)")));
  EXPECT_EQ(calls->count("openLink"), 1u);
}

TEST_F(SmsCallsTest, DevLogRedactsAndNeverFails) {
  sms.devLog("net", "token=abcdef0123456789abcdef0123456789");
  base::drain();
  EXPECT_EQ(last().method, "devLog");
  EXPECT_EQ(last().arguments["line"].get<std::string>().find("abcdef0123456789"), std::string::npos);
}

TEST(E2eStateRecord, Rules) {
  const E2eState empty = E2eState::from(Json::object());
  EXPECT_EQ(empty.state, "none");
  EXPECT_EQ(empty.plain, 0);
  EXPECT_FALSE(empty.safety || empty.person || empty.id);
  EXPECT_TRUE(empty.others.empty());
  EXPECT_FALSE(empty.offerable());
  EXPECT_TRUE(E2eState::from(Json{{"state", "none"}, {"hasZelko", true}}).offerable());
  EXPECT_FALSE(E2eState::from(Json{{"state", "none"}, {"hasZelko", true}, {"declined", true}}).offerable());

  const std::string id(32, 'a');
  struct Case {
    Json id;
    bool kept;
  } ids[] = {{id, true},
             {std::string(32, 'A'), false},
             {std::string(31, 'a'), false},
             {std::string(33, 'a'), false}};
  for (const auto& c : ids)
    EXPECT_EQ(E2eState::from(Json{{"id", c.id}}).id.has_value(), c.kept) << c.id;
  EXPECT_EQ(E2eState::from(Json{{"others", {5, id, std::string(64, 'b')}}}).others,
            std::vector<std::string>{id});

  EXPECT_FALSE(E2eState::from(Json{{"state", "on"}, {"plain", 0}}).plainWarning());
  EXPECT_TRUE(E2eState::from(Json{{"state", "on"}, {"plain", 1}}).plainWarning());
  EXPECT_FALSE(E2eState::from(Json{{"state", "pending"}, {"plain", 5}}).plainWarning());
  EXPECT_EQ(E2eState::from(Json{{"plain", 2.9}}).plain, 2);
  EXPECT_THROW(E2eState::from(Json{{"person", "x"}}), ShapeError);
  const E2eState on = E2eState::from(Json{{"state", "on"}, {"friend", "asked"}});
  EXPECT_TRUE(on.withFriend("yes").isFriend());
  EXPECT_FALSE(on.isFriend());
}

TEST_F(SmsCallsTest, ContactSearchKeepsStringsAndNone) {
  calls->answer("searchContacts", Json::array({Json{{"name", "Ann"}, {"photo", nullptr}}}));
  const auto found = base::runUntilDone(sms.searchContacts("an"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].size(), 2u);
  calls->answer("searchContacts", Json::array({Json{{"name", 1}}}));
  EXPECT_THROW(base::runUntilDone(sms.searchContacts("an")), ShapeError);
}

TEST_F(SmsCallsTest, VoiceStart) {
  struct Case {
    Json answer;
    std::optional<std::int64_t> seconds;
  } cases[] = {{Json{{"ok", true}}, 60},
               {Json{{"ok", true}, {"seconds", 30}}, 30},
               {Json{{"ok", "true"}}, std::nullopt},
               {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    calls->answer("voiceStart", c.answer);
    EXPECT_EQ(base::runUntilDone(sms.startVoice()), c.seconds) << c.answer.dump();
    EXPECT_TRUE(last().arguments.is_null());
  }
  base::runUntilDone(sms.startVoice(true));
  EXPECT_EQ(last().arguments, (Json{{"file", true}}));
}

TEST_F(SmsCallsTest, VideoPreviewsKeepTheFortyMostRecent) {
  calls->on("videoPreview", [](const Json& args) { return Json{{"millis", 1000}, {"width", args["part"]}}; });
  for (std::int64_t part = 1; part <= 40; ++part)
    sms.videoPreview(Attachment{part, "video/mp4", std::nullopt});
  sms.videoPreview(Attachment{1, "video/mp4", std::nullopt});   // 1 becomes the newest
  sms.videoPreview(Attachment{41, "video/mp4", std::nullopt});  // evicts 2
  base::drain();
  EXPECT_EQ(calls->count("videoPreview"), 41u);
  base::runUntilDone(sms.videoPreview(Attachment{1, "video/mp4", std::nullopt}));
  EXPECT_EQ(calls->count("videoPreview"), 41u);
  base::runUntilDone(sms.videoPreview(Attachment{2, "video/mp4", std::nullopt}));
  EXPECT_EQ(calls->count("videoPreview"), 42u);
}

TEST_F(SmsCallsTest, EmptyPreviewsAndFailuresAreAskedAgain) {
  calls->answer("videoPreview", nullptr);
  EXPECT_TRUE(base::runUntilDone(sms.videoPreview(Attachment{5, "video/mp4", "a.mp4"})).empty());
  base::drain();
  calls->answer("videoPreview", "garbage");
  EXPECT_TRUE(base::runUntilDone(sms.videoPreview(Attachment{5, "video/mp4", "a.mp4"})).empty());
  EXPECT_EQ(calls->count("videoPreview"), 2u);
  EXPECT_EQ(last().arguments, (Json{{"part", 5}, {"type", "video/mp4"}, {"ending", "mp4"}}));
  calls->fail("voiceLength", "x");
  EXPECT_EQ(base::runUntilDone(sms.voiceLength(3)).count(), 0);
}

TEST_F(SmsCallsTest, PhoneOnlyCallsDoNothingOnAComputer) {
  base::runUntilDone(sms.dial("+1"));
  base::runUntilDone(sms.callStarted("room", true));
  EXPECT_FALSE(base::runUntilDone(sms.remind(1, "Follow up", "b", 0)));
  EXPECT_FALSE(base::runUntilDone(sms.addEvent("t", 0, false, "")));
  EXPECT_FALSE(base::runUntilDone(sms.openMap("p")));
  EXPECT_FALSE(base::runUntilDone(sms.addContact("+1")));
  EXPECT_FALSE(base::runUntilDone(sms.addHiddenLists({}, {})));
  EXPECT_EQ(base::runUntilDone(sms.summaryStatus()), "unavailable");
  EXPECT_FALSE(base::runUntilDone(sms.summarize("t")));
  EXPECT_TRUE(base::runUntilDone(sms.smartReplies({})).empty());
  EXPECT_EQ(base::runUntilDone(sms.translate("t", {"en"}, "de", false)), (Json{{"state", "unavailable"}}));
  EXPECT_TRUE(calls->log().empty());
}

TEST_F(SmsCallsTest, AssistantsOnThePhone) {
  Sms phone;
  // The phone channel itself fails every call here, so defaults show through.
  EXPECT_EQ(base::runUntilDone(phone.translate("t", {}, "de", true)), (Json{{"state", "failed"}}));
  EXPECT_FALSE(base::runUntilDone(phone.remind(1, "t", "b", 0)));
  sms.setStandalone(false);
  calls->answer("translate", nullptr);
  EXPECT_EQ(base::runUntilDone(sms.translate("t", {}, "de", true)), (Json{{"state", "failed"}}));
  base::runUntilDone(sms.translateModel("de"));
  EXPECT_EQ(last().arguments, (Json{{"tag", "de"}, {"action", "delete"}, {"wifiOnly", true}}));
}

TEST_F(SmsCallsTest, NetworkStoreCalls) {
  calls->answer("netTextOut", 3);
  base::runUntilDone(sms.netTextOut("@a", "hi", 5, "m"));
  EXPECT_FALSE(last().arguments.contains("state"));
  base::runUntilDone(sms.netTextOut("@a", "hi", 5, "m", "sent"));
  EXPECT_EQ(last().arguments["state"], "sent");

  calls->answer("netHistory", nullptr);
  base::runUntilDone(sms.netHistory(std::nullopt, std::nullopt));
  EXPECT_EQ(last().arguments, Json::object());
  base::runUntilDone(sms.netHistory(std::nullopt, 9));
  EXPECT_EQ(last().arguments, (Json{{"since", 9}}));

  calls->answer("netReadMarks", Json{{"a", 5}, {"b", "x"}, {"7", 2.0}});
  EXPECT_EQ(*base::runUntilDone(sms.netReadMarks()),
            (std::map<std::string, std::int64_t>{{"a", 5}, {"7", 2}}));
  calls->answer("netReadMarks", Json::array());
  EXPECT_FALSE(base::runUntilDone(sms.netReadMarks()));
  calls->answer("netTextIn", "12");
  EXPECT_FALSE(base::runUntilDone(sms.netTextIn("@a", "b", 1, true, "m")));

  calls->answer("netIdentity", Json{{"id", std::string(32, 'a')}, {"key", "AQI="}});
  EXPECT_EQ(base::runUntilDone(sms.netIdentity()).key, (base::Bytes{1, 2}));
  calls->answer("netIdentity", Json{{"id", 1}, {"key", "AQI="}});
  EXPECT_THROW(base::runUntilDone(sms.netIdentity()), ShapeError);
}

TEST_F(SmsCallsTest, AComputerFollowingItsPhoneKeepsNoFriendsList) {
  use(CallsKind::link, false);
  EXPECT_EQ(base::runUntilDone(sms.buddiesKept()), "[]");
  EXPECT_FALSE(base::runUntilDone(sms.identityForget()));
  base::runUntilDone(sms.buddiesKeep("[1]"));
  EXPECT_TRUE(calls->log().empty());

  use(CallsKind::standalone, true);
  calls->answer("buddiesKept", "[\"x\"]");
  calls->answer("identityForget", true);
  EXPECT_EQ(base::runUntilDone(sms.buddiesKept()), "[\"x\"]");
  EXPECT_TRUE(base::runUntilDone(sms.identityForget()));
}

TEST_F(SmsCallsTest, SecretsStayInTheBackend) {
  base::runUntilDone(sms.secretKeep("relay", "s3cret"));
  EXPECT_EQ(base::runUntilDone(sms.secretRead("relay")), "s3cret");
  base::runUntilDone(sms.secretKeep("relay", ""));
  EXPECT_FALSE(base::runUntilDone(sms.secretRead("relay")));
}

}  // namespace
}  // namespace core
