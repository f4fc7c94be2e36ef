#include "app/desktop/standalone/chat_notice.h"

#include <gtest/gtest.h>

#include "app/desktop/standalone/tests/chats_fixture.h"
#include "base/bytes.h"

namespace desktop {
namespace {

class ChatNoticeTest : public testing::ChatsFixture {
 protected:
  void SetUp() override {
    chats = make();
    notice = std::make_unique<ChatNotice>(
        *chats, [this](const base::Json& map) { shown.push_back(map); }, clock);
  }

  // A text from Ana arrives now, as the backends hand it on.
  std::int64_t arrive(const std::string& body) {
    const auto [fresh, at] = chats->textIn("@ana", body);
    const ChatThread& thread = chats->threadWith("@ana");
    if (fresh && !thread.muted && thread.unread) notice->soon(thread.id, body);
    return thread.id;
  }

  void pass(int ms) { clock.advance(base::Millis(ms)); }

  std::unique_ptr<UsernameChats> chats;
  std::unique_ptr<ChatNotice> notice;
  std::vector<base::Json> shown;
};

TEST_F(ChatNoticeTest, OneTextIsShownAfter300Ms) {
  const std::int64_t thread = arrive("hi");
  pass(299);
  EXPECT_TRUE(shown.empty());
  pass(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["thread"], thread);
  EXPECT_EQ(shown[0]["who"], "Ana");
  EXPECT_EQ(shown[0]["body"], "hi");
  EXPECT_EQ(shown[0]["unread"], 1);
  EXPECT_EQ(shown[0]["lines"].size(), 1u);
  EXPECT_FALSE(shown[0].contains("picture"));
  EXPECT_EQ(notice->pending(), 0u);
}

TEST_F(ChatNoticeTest, ABurstIsOneNoticeNoLaterThan1200MsAfterItsFirstText) {
  for (int i = 0; i < 10; ++i) {
    arrive("text " + std::to_string(i));
    pass(200);
    if (shown.size() == 1) {
      // 1,200 ms after the first text the notice is out, carrying the latest text.
      EXPECT_EQ(i, 5);
      EXPECT_EQ(shown[0]["body"], "text 5");
      break;
    }
  }
  ASSERT_EQ(shown.size(), 1u);
}

TEST_F(ChatNoticeTest, LinesHoldTheLastEightUnreadIncomingTexts) {
  chats->textOut("@ana", "mine");
  chats->callNote("@ana", "Missed call", std::nullopt, false);
  for (int i = 0; i < 10; ++i) {
    pass(10);
    arrive("t" + std::to_string(i));
  }
  pass(1200);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["unread"], 10);
  const base::Json& lines = shown[0]["lines"];
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["body"], "t2");
  EXPECT_EQ(lines[7]["body"], "t9");
}

TEST_F(ChatNoticeTest, RowsAtOrBeforeTheReadMarkStayOut) {
  arrive("old");
  chats->markRead(chats->threadWith("@ana").id);
  pass(1000);
  EXPECT_TRUE(shown.empty());
  arrive("new");
  pass(300);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["unread"], 1);
  EXPECT_EQ(shown[0]["lines"][0]["body"], "new");
}

TEST_F(ChatNoticeTest, AThreadMutedOrDeletedMeanwhileShowsNothing) {
  const std::int64_t thread = arrive("hi");
  chats->flag("muted", thread, true);
  pass(1000);
  EXPECT_TRUE(shown.empty());
  chats->flag("muted", thread, false);
  arrive("again");
  chats->remove({thread});
  pass(1000);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ChatNoticeTest, AFriendsPictureComesAsBytesAndABrokenOneIsLeftOut) {
  people[0].picture = base::toBase64(base::Bytes{1, 2, 3});
  const std::int64_t thread = arrive("hi");
  EXPECT_EQ(notice->of(thread, "hi")["picture"], base::Json::array({1, 2, 3}));
  people[0].picture = "%%% not base64";
  EXPECT_FALSE(notice->of(thread, "hi").contains("picture"));
}

TEST_F(ChatNoticeTest, WordsShowWhatTheSenderWrote) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"> quoted\nthe reply", "the reply"},
      {"\xF0\x9F\x93\x8E photo.png\nZelko file: abc", "\xF0\x9F\x93\x8E photo.png"},
      {"Disliked a picture", "Reacted \U0001F44E to a picture"},
  };
  for (const auto& [text, words] : cases)
    EXPECT_EQ(ChatNotice::words(text), words) << text;
}

}  // namespace
}  // namespace desktop
