#include "app/desktop/standalone/tests/chats_fixture.h"

namespace desktop {
namespace {

using History = testing::ChatsFixture;
constexpr std::int64_t T = History::kStart;

base::Json pastList(std::initializer_list<base::Json> rows) {
  return base::Json(rows);
}

TEST_F(History, OnlyHandedRowsOfFriendsAreOfferedNewestThreeHundredByDefault) {
  auto chats = make();
  for (int i = 0; i < 305; ++i)
    chats->textIn("@ana", "m" + std::to_string(i), T + i, false);
  chats->textOut("@ana", "sending");
  chats->callNote("@ana", "call", T, true);
  chats->textIn("@stranger", "hi", T, false);
  chats->textOut("@ana", "", T + 400, "m-empty", "sent");

  const base::Json answer = chats->historyAnswer(std::nullopt, std::nullopt);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["a"], "@ana");
  ASSERT_EQ(answer[0]["r"].size(), 300u);
  EXPECT_EQ(answer[0]["r"][0][0], "m5");
  EXPECT_EQ(answer[0]["r"][0][2], 0);
  EXPECT_EQ(answer[0]["r"][0][3], "");

  const std::int64_t since = *chats->threadWith("@ana").rows[0].kept;
  EXPECT_EQ(chats->historyAnswer(std::nullopt, since)[0]["r"].size(), 305u);
  EXPECT_TRUE(chats->history(std::nullopt, std::nullopt, 0).empty());
}

TEST_F(History, PastRowsReadOnlyTheirShape) {
  const base::Json value =
      base::Json::parse(R"([["a",1.7,1,"m1"],["b",2,true],["c",3,0,""],["d","x",1],[1,2,3],["e",4],7])");
  const auto rows = UsernameChats::pastRows(value);
  const auto ids = UsernameChats::pastIds(value);
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(rows[0].at, 1);
  EXPECT_TRUE(rows[0].outgoing);
  EXPECT_TRUE(rows[1].outgoing);
  EXPECT_FALSE(rows[2].outgoing);
  EXPECT_EQ(ids[0], "m1");
  EXPECT_FALSE(ids[1]);
  EXPECT_FALSE(ids[2]);
  EXPECT_TRUE(UsernameChats::pastRows(base::Json::object()).empty());
}

TEST_F(History, KeepingTheSameRowsTwiceAddsNothing) {
  auto chats = make();
  const base::Json rows = pastList({{"hi", T, 0, "m1"}, {"yo", T + 10, 1}});
  const auto keep = [&] {
    return chats->keepHistory("@ana", UsernameChats::pastRows(rows), UsernameChats::pastIds(rows),
                              std::nullopt);
  };
  EXPECT_EQ(keep(), 2);
  EXPECT_EQ(keep(), 0);
  // Known by its id alone, whatever its time.
  const base::Json moved = pastList({{"hi", T + 900'000, 0, "m1"}});
  EXPECT_EQ(
      chats->keepHistory("@ana", UsernameChats::pastRows(moved), UsernameChats::pastIds(moved), std::nullopt),
      0);
  // Without a read mark past rows neither make the thread unread nor take it out of the archive.
  EXPECT_FALSE(chats->threadWith("@ana").unread);
  // Strangers and non-usernames are not filled.
  EXPECT_EQ(chats->keepHistory("@stranger", UsernameChats::pastRows(rows), {}, std::nullopt), 0);
  EXPECT_EQ(chats->keepHistory("+1555", UsernameChats::pastRows(rows), {}, std::nullopt), 0);
}

TEST_F(History, ACutCopyOfAWholeMessageAddsNothingAndLendsNoId) {
  auto chats = make();
  const std::string whole(400, 'x');
  chats->textIn("@ana", whole, T, false);
  const std::string cut = std::string(100, 'x') + UsernameChats::kCutMarker;
  const base::Json rows = pastList({{cut, T + 1000, 0, "m-cut"}});
  EXPECT_EQ(
      chats->keepHistory("@ana", UsernameChats::pastRows(rows), UsernameChats::pastIds(rows), std::nullopt),
      0);
  EXPECT_FALSE(chats->threadWith("@ana").rows[0].mid);
  EXPECT_EQ(std::string_view(UsernameChats::kCutMarker).size(), 52u);  // 50 characters, the first of 3 bytes
  EXPECT_TRUE(UsernameChats::cutOf(cut, whole));
  EXPECT_FALSE(UsernameChats::cutOf(UsernameChats::kCutMarker, whole));
}

TEST_F(History, OnlyTheFirstThreeHundredAreLookedAt) {
  auto chats = make();
  base::Json rows = base::Json::array();
  for (int i = 0; i < 350; ++i)
    rows.push_back({"r" + std::to_string(i), T + i * 10'000, 0});
  EXPECT_EQ(
      chats->keepHistory("@ana", UsernameChats::pastRows(rows), UsernameChats::pastIds(rows), std::nullopt),
      300);
}

TEST_F(History, ReadMarksCoverPastRowsAndMoveForward) {
  auto chats = make();
  const base::Json rows = pastList({{"hi", T - 50, 0}});
  EXPECT_EQ(chats->keepHistory("@ana", UsernameChats::pastRows(rows), {}, T), 1);
  EXPECT_FALSE(chats->threadWith("@ana").unread);
  const base::Json later = pastList({{"later", T + 50, 0}});
  chats->threadWith("@ana").archived = true;
  EXPECT_EQ(chats->keepHistory("@ana", UsernameChats::pastRows(later), {}, T + 10), 1);
  EXPECT_TRUE(chats->threadWith("@ana").unread);
  EXPECT_FALSE(chats->threadWith("@ana").archived);

  EXPECT_FALSE(chats->readUpTo("@ana", 0));
  EXPECT_FALSE(chats->readUpTo("@ana", T));
  EXPECT_TRUE(chats->readUpTo("@ana", T + 50));
  EXPECT_FALSE(chats->readUpTo("@nobody", T));
  people.push_back(friendNamed("bo"));
  EXPECT_TRUE(chats->readUpTo("@bo", T));
  EXPECT_TRUE(chats->threadWith("@bo").rows.empty());
  const auto marks = chats->readMarks();
  EXPECT_EQ(marks.at("@bo"), T);
  EXPECT_EQ(marks.at("@ana"), T + 50);
}

}  // namespace
}  // namespace desktop
