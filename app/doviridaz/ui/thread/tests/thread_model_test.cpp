#include "app/doviridaz/ui/thread/thread_model.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

using core::Json;
using core::Message;

constexpr std::int64_t kNow = testing::kThreadNow;

class ModelTest : public testing::AnnThread {
 protected:
  ModelTest() : AnnThread({"editMessage", "deleteMessage", "e2eOffer"}) {}
  std::unique_ptr<ThreadModel> open(std::vector<core::Person> people = {{"+15550101", "Ann Lee", {}, {}}}) {
    auto m = std::make_unique<ThreadModel>(sms, nullptr, neighbours,
                                           ThreadOpen{7, std::move(people), {}, false}, clock);
    m->onToast = [this](std::string text, bool danger) { toasts.push_back((danger ? "!" : "") + text); };
    m->onSheet = [this](ThreadSheet sheet) { sheets.push_back(std::move(sheet)); };
    m->start();
    base::drain();
    return m;
  }
  std::vector<std::string> bodies(const ThreadModel& m) {
    std::vector<std::string> out;
    for (const auto& l : m.lines())
      out.push_back(l.body);
    return out;
  }

  ThreadNeighbours neighbours;
  std::vector<std::string> toasts;
  std::vector<ThreadSheet> sheets;
};

TEST_F(ModelTest, LoadsNewestFirstFoldsReactionsAndMarksRead) {
  add(1, 300, "Dinner at eight?");
  add(2, 200, "Sure", true);
  add(3, 100, "Loved “Sure”");
  calls->messages()[7][0]["read"] = false;
  auto m = open();
  ASSERT_TRUE(m->loaded());
  EXPECT_EQ(bodies(*m), (std::vector<std::string>{"Sure", "Dinner at eight?"}));
  ASSERT_NE(m->reactionsOf("sms:102"), nullptr);
  EXPECT_EQ(m->reactionsOf("sms:102")->front().emoji, "❤️");
  EXPECT_EQ(m->firstUnreadKey(), "sms:101");
  EXPECT_EQ(calls->count("markRead"), 1u);
  EXPECT_EQ(calls->count("setOpenThread"), 1u);
  EXPECT_EQ(m->title(), "Ann Lee");
  EXPECT_EQ(m->subtitle(), "+15550101");
  EXPECT_EQ(m->usagePage(), "conversation/text");
  m->stop();
  base::drain();
}

TEST_F(ModelTest, ReadingOlderAsksForThreeHundredMore) {
  for (int i = 0; i < 130; ++i)
    add(i, 10'000 - i, "m" + std::to_string(i));
  auto m = open();
  EXPECT_EQ(m->lines().size(), 120u);
  EXPECT_TRUE(m->hasOlder());
  m->readOlder();
  base::drain();
  EXPECT_EQ(calls->log().back().method, "messages");
  EXPECT_EQ(calls->log().back().arguments.value("limit", 0), 420);
  EXPECT_EQ(m->lines().size(), 130u);
  EXPECT_FALSE(m->hasOlder());
  EXPECT_FALSE(m->readingOlder());
}

TEST_F(ModelTest, ChangesOfTheThreadOrOfAllThreadsReload) {
  auto m = open();
  const auto reads = calls->count("messages");
  sms.changed().add(8);
  sms.changed().add(-1);
  base::drain();
  EXPECT_EQ(calls->count("messages"), reads + 1);
  sms.changed().add(7);
  base::drain();
  EXPECT_EQ(calls->count("messages"), reads + 2);
}

TEST_F(ModelTest, ASendShowsPendingUntilTheSentMessageComesBack) {
  add(1, 300, "Dinner at eight?");
  auto m = open();
  m->text().setText("  See you there ");
  calls->hold(true);
  m->send();
  base::drain();
  ASSERT_EQ(m->lines().front().kind, "pending");
  EXPECT_EQ(m->lines().front().body, "See you there");
  EXPECT_EQ(m->lines().front().state, "sending");
  EXPECT_TRUE(m->sending());
  EXPECT_EQ(m->text().text(), "") << "the composer empties at once";
  EXPECT_FALSE(m->canSend());
  calls->hold(false);
  calls->release();
  base::drain();
  EXPECT_FALSE(m->sending());
  EXPECT_EQ(m->lines().front().kind, "sms") << "the sent message replaced the pending one";
  EXPECT_EQ(m->lines().front().body, "See you there");
  EXPECT_EQ(m->lines().size(), 2u);
}

TEST_F(ModelTest, AFailedSendDropsPendingAndGivesTheWordsAndReplyBack) {
  add(1, 300, "Dinner at eight?");
  auto m = open();
  m->startReply(m->lines().front());
  m->text().setText("Yes");
  calls->fail("send", "no signal");
  m->send();
  base::drain();
  EXPECT_EQ(bodies(*m), (std::vector<std::string>{"Dinner at eight?"}));
  EXPECT_EQ(m->text().text(), "Yes");
  ASSERT_TRUE(m->replyingTo());
  EXPECT_EQ(toasts.back(), "!Couldn't send: no signal");
  calls->forget("send");
  m->send();
  base::drain();
  EXPECT_EQ(m->lines().front().body, "> Dinner at eight?\nYes") << "a reply goes with its quote";
  EXPECT_FALSE(m->replyingTo());
}

TEST_F(ModelTest, UsernameChatsNeverFallBackToPhoneTexts) {
  calls->threads()[7]["people"] = Json::array({{{"address", "@ann"}}});
  auto m = open({{"@ann", {}, {}, {}}});
  EXPECT_EQ(m->usagePage(), "conversation/friend");
  m->text().setText("hello");
  m->send();
  base::drain();
  EXPECT_EQ(
      toasts.back(),
      "!Couldn't send: a friend by username is written to from the phone itself, or from a computer with an "
      "account of its own");
  EXPECT_EQ(calls->count("send"), 0u);
  EXPECT_EQ(m->text().text(), "hello");
}

TEST_F(ModelTest, EditingSavesLocallyOrWithACorrection) {
  add(1, 300, "Dinner at 8", true);
  auto m = open();
  EXPECT_TRUE(m->upEdits(0));
  ASSERT_TRUE(m->editing());
  EXPECT_EQ(m->text().text(), "Dinner at 8");
  m->text().setText(" Dinner at 8\n");
  m->saveEdit();
  base::drain();
  EXPECT_FALSE(m->editing()) << "the same words change nothing";
  EXPECT_TRUE(sheets.empty());

  m->text().setText("draft");
  EXPECT_FALSE(m->upEdits(0)) << "only from an empty composer";
  m->text().setText("");
  m->startEdit(m->lines().front());
  m->text().setText("Dinner at 9");
  m->saveEdit();
  base::drain();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].title, "Texts can't be changed on the other person's phone. Send them the change?");
  sheets[0].choices[0].run();  // Send correction
  base::drain();
  EXPECT_EQ(m->text().text(), "") << "the draft from before editing is back";
  EXPECT_EQ(calls->count("editMessage"), 1u);
  EXPECT_EQ(calls->count("send"), 1u);
  EXPECT_EQ(bodies(*m), (std::vector<std::string>{"Dinner at 9"})) << "the correction folds away";
}

TEST_F(ModelTest, MenuEntriesFollowTheMessage) {
  add(1, 300, "Hi there");
  add(2, 200, "", true, Json{{"state", "failed"}});
  auto m = open();
  auto labels = [&](const Message& msg) {
    std::vector<std::string> out;
    for (const auto& c : m->menuFor(msg))
      out.push_back(c.label + (c.danger ? "!" : ""));
    return out;
  };
  EXPECT_EQ(labels(m->lines()[1]), (std::vector<std::string>{"Reply", "Copy text", "Delete message!"}));
  EXPECT_EQ(labels(m->lines()[0]), (std::vector<std::string>{"Send again", "Delete message!"}))
      << "a failed picture: no reply, no copy";
  m->showMenu(m->lines()[1]);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].title, "Hi there");
  ASSERT_TRUE(sheets[0].reactions);
  sheets[0].react("👍");
  base::drain();
  EXPECT_EQ(calls->messages()[7].back()["body"], "Liked “Hi there”");
  EXPECT_EQ(m->ownReactions(m->lines()[1]), (std::set<std::string>{"👍"}));
  m->react(m->lines()[1], "👍");
  base::drain();
  EXPECT_TRUE(m->ownReactions(m->lines()[1]).empty()) << "the same emoji again takes it back";

  auto del = m->menuFor(m->lines()[1]).back();
  del.run();
  EXPECT_TRUE(m->vanishing().count("sms:101"));
  m->gone(m->lines()[1]);
  base::drain();
  auto left = bodies(*m);
  EXPECT_EQ(std::find(left.begin(), left.end(), "Hi there"), left.end());
  EXPECT_TRUE(m->vanishing().empty());
  EXPECT_EQ(calls->count("deleteMessage"), 1u);
}

TEST_F(ModelTest, ReactorsAreNamedForTheSheetAndTheBubble) {
  auto m = open();
  EXPECT_EQ(m->reactedBy(""), "You");
  EXPECT_EQ(m->reactedBy("?"), "Someone");
  EXPECT_EQ(m->reactorName("?"), std::nullopt);
  EXPECT_EQ(m->reactedBy("(555) 010-1"), "(555) 010-1") << "the sheet shows an unknown address bare";
  EXPECT_EQ(m->reactorName("(555) 010-1"), "Ann Lee") << "one-to-one: the bubble names the other person";
  EXPECT_EQ(m->reactedBy("1 555 0101"), "Ann Lee");
}

TEST_F(ModelTest, NotesToSelfOffersFilesAndTheFilePickerKeepsFive) {
  auto standalone =
      std::make_shared<core::MemoryCalls>(core::CallsKind::standalone, std::set<std::string>{"sendPictures"});
  sms.install(standalone);
  sms.setStandalone(true);
  standalone->answer("pickFiles", Json::array({"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
  auto m = open({{"@:notes", {}, {}, {}}});
  EXPECT_FALSE(m->plusAttaches()) << "a username chat";
  EXPECT_TRUE(m->plusOpensMenu());
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& c : m->friendChoices())
      out.push_back(c.label);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Files"}))
      << "a standalone desktop sends no picture messages";
  m->addPicked({"/x", "/y"});
  m->attachFiles();
  base::drain();
  EXPECT_EQ(m->picked().size(), 5u);
  EXPECT_EQ(toasts.back(), "Up to 5 files go with one message.");
  EXPECT_TRUE(labels().empty()) << "five picked: neither Photos nor Files";
  EXPECT_FALSE(m->plusOpensMenu());
}

TEST_F(ModelTest, SubtitlesTellTheKindOfConversation) {
  struct Case {
    Json e2e;
    std::optional<std::string> name;
    std::optional<std::string> subtitle;
  } cases[] = {
      {Json{{"state", "on"}}, "Ann Lee", "Encrypted"},
      {Json{{"state", "on"}, {"verified", true}}, "Ann Lee", "Encrypted · verified"},
      {Json{{"state", "on"}, {"friend", "yes"}}, "Ann Lee", "Friend · encrypted"},
      {Json{{"state", "on"}, {"friend", "yes"}, {"verified", true}}, "Ann Lee", "Friend · verified"},
      {Json{{"state", "none"}}, "Ann Lee", "+15550101"},
      {Json{{"state", "none"}}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Json answer = c.e2e;
    answer["address"] = "+15550101";
    calls->answer("e2e", answer);
    auto m = open({{"+15550101", c.name, {}, {}}});
    EXPECT_EQ(m->subtitle(), c.subtitle) << c.e2e.dump();
    m->stop();
  }
}

TEST_F(ModelTest, AnAppGroupOnTheDesktopIsReadOnly) {
  calls->threads()[7]["group"] = "g1";
  auto m = open();
  EXPECT_TRUE(m->isZelko());
  EXPECT_TRUE(m->isGroup());
  EXPECT_EQ(m->subtitle(), "Group");
  EXPECT_EQ(m->closed(), "Write in this group from your phone for now.");
  EXPECT_EQ(m->placeholder(), "Message");
}

TEST_F(ModelTest, PlainTextWarningsCountTheTexts) {
  calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "on"}, {"plain", 1}});
  auto m = open();
  auto banners = m->banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(
      banners[0].text,
      "Ann Lee's last text came without encryption. They may have turned it off or changed phones, and then "
      "can't read what you send. Turn it off from the phone.");
  EXPECT_FALSE(banners[0].action) << "the facade cannot turn it off here";
  EXPECT_TRUE(banners[0].warn);
  calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "on"}, {"plain", 3}});
  m->loadE2e();
  base::drain();
  EXPECT_NE(m->banners()[0].text.find("Ann Lee's last 3 texts came"), std::string::npos);
}

struct FriendlyNeighbours : ThreadNeighbours {
  bool friendsPresent() const override { return true; }
  bool offersFriendship(const core::E2eState&) const override { return true; }
  std::vector<std::string> asked;
  base::Task<void> addFriend(std::string address) override {
    asked.push_back(address);
    co_return;
  }
};

TEST_F(ModelTest, TheAddFriendBannerHidesTheEncryptionOfferAndNotNowHidesItForTheThread) {
  // Friend offers belong to devices that write to friends themselves: here the phone.
  auto phone = std::make_shared<core::MemoryCalls>(core::CallsKind::phoneChannel);
  phone->threads() = calls->threads();
  calls = phone;
  sms.install(calls);
  core::AppState state{sms};
  FriendlyNeighbours friendly;
  calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "none"}, {"hasZelko", true}});
  auto m = std::make_unique<ThreadModel>(sms, &state, friendly,
                                         ThreadOpen{7, {{"+15550101", "Ann Lee", {}, {}}}, {}, false}, clock);
  m->onToast = [this](std::string text, bool danger) { toasts.push_back((danger ? "!" : "") + text); };
  m->start();
  base::drain();
  auto banners = m->banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].text,
            "Ann Lee has Corvel too. Friends chat over the internet, encrypted, not by text.");
  banners[0].onAction();
  base::drain();
  EXPECT_EQ(friendly.asked, (std::vector<std::string>{"+15550101"}));
  EXPECT_EQ(toasts.back(), "Friend request sent to Ann Lee");
  m->banners()[0].onClose();
  EXPECT_FALSE(state.flag("friend_banner_7"));
  ASSERT_EQ(m->banners().size(), 1u) << "the encryption offer shows once the friend banner is away";
  EXPECT_EQ(m->banners()[0].key, "banner-e2e-offer");
  m->stop();
  base::drain();
}

TEST_F(ModelTest, PendingPicturesShowAsJpegAndSendTwiceSendsOnce) {
  auto m = open();
  m->addPicked({"/home/me/a.png", "content://media/7", "/home/me/c.pdf"});
  m->text().setText("Look");
  calls->hold(true);
  m->send();
  m->send();
  base::drain();
  ASSERT_EQ(m->lines().front().kind, "pending");
  std::vector<std::string> types;
  for (const auto& part : m->lines().front().parts)
    types.push_back(part.type);
  EXPECT_EQ(types, (std::vector<std::string>{"image/jpeg", "image/jpeg", "application/pdf"}));
  EXPECT_LT(m->lines().front().parts[1].id, 0);
  EXPECT_EQ(m->lines().front().parts[1].name, "7");
  calls->hold(false);
  calls->release();
  base::drain();
  EXPECT_EQ(calls->count("send"), 1u);
}

TEST_F(ModelTest, TextCountsFollowThePhoneTextSizes) {
  auto m = open();
  struct Case {
    std::string text;
    std::optional<std::string> line;
  } cases[] = {{std::string(160, 'a'), std::nullopt},
               {std::string(161, 'a'), "161 · 2 texts"},
               {std::string(306, 'a'), "306 · 2 texts"},
               {std::string(307, 'a'), "307 · 3 texts"}};
  for (const auto& c : cases) {
    m->text().setText(c.text);
    EXPECT_EQ(m->countLine(), c.line) << c.text.size();
  }
  std::string accented;
  for (int i = 0; i < 71; ++i)
    accented += "é";
  m->text().setText(accented);
  EXPECT_EQ(m->countLine(), "71 · 2 texts");
  EXPECT_EQ(m->placeholder(), "Text message");
}

TEST_F(ModelTest, ReportsCarryFiveMessagesEitherSide) {
  calls->threads()[7]["people"] = Json::array({{{"address", "@Ann"}}});
  for (int i = 0; i < 14; ++i)
    add(i + 1, 1000 - i * 10, "m" + std::to_string(i + 1), i % 2 == 0, Json{{"address", "@Ann"}});
  auto m = open({{"@Ann", {}, {}, {}}});
  const Message* reported = nullptr;
  for (const auto& l : m->lines())
    if (l.body == "m4") reported = &l;
  ASSERT_NE(reported, nullptr);
  ReportTarget t = m->reportTarget(*reported);
  EXPECT_EQ(t.username, "ann");
  ASSERT_EQ(t.messages.size(), 9u);
  EXPECT_EQ(t.messages[0].text, "m1");
  EXPECT_TRUE(t.messages[3].reported);
  EXPECT_EQ(t.messages[0].sender, "me");
  EXPECT_EQ(t.messages[0].toJson().value("m", false), true);
  EXPECT_EQ(t.messages[1].sender, "@Ann");
  EXPECT_FALSE(t.messages[1].toJson().contains("m"));
  std::vector<std::string> menu;
  for (const auto& c : m->menuFor(*reported))
    menu.push_back(c.label);
  EXPECT_NE(std::find(menu.begin(), menu.end(), "Report"), menu.end());
  m->report(*reported);
  EXPECT_EQ(toasts.back(), "!No review key to seal the report to.");
}

TEST_F(ModelTest, EncryptionOfferBannerAndItsAction) {
  calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "none"}, {"hasZelko", true}});
  auto m = open();
  auto banners = m->banners();
  ASSERT_EQ(banners.size(), 1u) << (banners.empty() ? "" : banners[0].text);
  EXPECT_EQ(banners[0].text, "Ann Lee has Corvel too. Encrypt this conversation for better security?");
  calls->answer("e2eOffer", Json{{"address", "+15550101"}, {"state", "offered"}});
  banners[0].onAction();
  base::drain();
  EXPECT_EQ(toasts.back(), "Key sent. Encryption starts when Ann Lee accepts.");
}

}  // namespace
}  // namespace doviridaz
