#include "app/core/records/shape_error.h"
#include "app/desktop/standalone/tests/chats_fixture.h"
#include "base/failure.h"

namespace desktop {
namespace {

using Chats = testing::ChatsFixture;
constexpr std::int64_t T = Chats::kStart;

TEST_F(Chats, AFreshTextAtOrBeforeTheReadMarkSortsAfterIt) {
  auto chats = make();
  ChatThread& thread = chats->threadWith("@ana");
  thread.readAt = T;
  auto [added, time] = chats->textIn("@ana", "hi", T - 10);
  EXPECT_TRUE(added);
  EXPECT_EQ(time, T + 1);
  EXPECT_TRUE(chats->thread(thread.id)->unread);

  // The open thread is read instead, and the read goes to the friends service.
  chats->setOpenThread(thread.id);
  chats->markRead(thread.id);
  reads.clear();
  auto second = chats->textIn("@ana", "again", T);
  EXPECT_EQ(second.second, T + 2);
  EXPECT_FALSE(chats->thread(thread.id)->unread);
  EXPECT_EQ(reads, (std::vector<std::pair<std::string, std::int64_t>>{{"@ana", T + 2}}));
}

TEST_F(Chats, AStoredMessageIdAddsNothing) {
  auto chats = make();
  chats->textIn("@ana", "hi", T, true, "m1");
  const auto again = chats->textIn("@ana", "other body", T + 900'000, true, "m1");
  EXPECT_FALSE(again.first);
  EXPECT_EQ(again.second, T);
  EXPECT_EQ(chats->threadWith("@ana").rows.size(), 1u);
}

TEST_F(Chats, IncomingTextsMatchRowsWithoutIdsByBodyAndTime) {
  struct Case {
    std::int64_t distance;
    bool rowOneBefore;  // a row of the thread lies at the later time less 1
    bool same;
  };
  const Case cases[] = {
      {4'000, false, true}, {5'000, false, true},  {6'000, false, false},
      {6'000, true, true},  {600'000, true, true}, {600'001, true, false},
  };
  for (const Case& c : cases) {
    auto chats = make();
    chats->textIn("@ana", "hi", T, false);
    if (c.rowOneBefore) chats->textIn("@ana", "other", T + c.distance - 1, false);
    const auto [added, time] = chats->textIn("@ana", "hi", T + c.distance, false, "m9");
    EXPECT_EQ(!added, c.same) << c.distance;
    const ChatThread& thread = chats->threadWith("@ana");
    EXPECT_EQ(thread.rows.front().mid.has_value(), c.same) << c.distance;
    if (c.same) {
      EXPECT_EQ(time, T);
    }
  }
}

TEST_F(Chats, AFailedOutgoingRowIsTakenBackWithinFiveSeconds) {
  for (std::int64_t distance : {5'000, 6'000}) {
    handsOver = false;
    auto chats = make();
    const std::int64_t thread = base::runUntilDone(chats->send("@ana", "hi"));
    const std::int64_t failedRow = chats->thread(thread)->rows.at(0).id;
    EXPECT_EQ(chats->thread(thread)->rows.at(0).state, "failed");
    EXPECT_TRUE(chats->conversation(*chats->thread(thread))["error"]);
    const std::int64_t row = chats->textOut("@ana", "hi", clock.epochMs() + distance, "m1", "sent");
    const ChatThread& after = *chats->thread(thread);
    if (distance == 5'000) {
      EXPECT_EQ(row, failedRow);
      EXPECT_EQ(after.rows.size(), 1u);
      EXPECT_EQ(after.rows[0].state, "sent");
      EXPECT_EQ(after.rows[0].mid, "m1");
      EXPECT_TRUE(after.rows[0].kept);
    } else {
      EXPECT_NE(row, failedRow);
      EXPECT_EQ(after.rows.size(), 2u);
    }
  }
}

TEST_F(Chats, StatesNeverStepBackToSent) {
  auto chats = make();
  const std::int64_t row = chats->textOut("@ana", "hi");
  const std::int64_t stampWhileSending = *chats->threadWith("@ana").rows[0].kept;
  clock.advance(base::Millis(10));
  chats->textState(row, "delivered");
  const ChatRow& stored = chats->threadWith("@ana").rows[0];
  EXPECT_EQ(stored.state, "delivered");
  EXPECT_GT(*stored.kept, stampWhileSending);
  chats->textState(row, "sent");
  EXPECT_EQ(chats->threadWith("@ana").rows[0].state, "delivered");
  chats->dropRow(row);
  EXPECT_EQ(chats->threadWith("@ana").rows.size(), 1u);
  const std::int64_t sending = chats->textOut("@ana", "bye");
  chats->dropRow(sending);
  EXPECT_EQ(chats->threadWith("@ana").rows.size(), 1u);
}

TEST_F(Chats, AddressesDifferingInCaseShareOneThread) {
  auto chats = make();
  const std::int64_t first = chats->threadWith("@Ana").id;
  EXPECT_EQ(chats->threadWith("@ANA").id, first);
  EXPECT_EQ(chats->thread(first)->address, "@Ana");
  EXPECT_EQ(first % 2, 1);
  EXPECT_LT(first, std::int64_t(1) << 30);
  auto overlay = make(std::int64_t(1) << 40, false);
  EXPECT_GT(overlay->threadWith("@ana").id, std::int64_t(1) << 40);
}

TEST_F(Chats, NotesStandInTheListWithAUsername) {
  auto chats = make();
  const auto list = chats->sorted();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["pinned"], true);
  EXPECT_EQ(list[0]["people"][0]["name"], "Notes");
  EXPECT_EQ(list[0]["snippet"], "");
  hasUsername = false;
  auto without = make();
  EXPECT_TRUE(without->sorted().empty());
}

TEST_F(Chats, AFriendWhoLostTheRelayPartJoinsThePlainThread) {
  auto chats = make();
  chats->textIn("@ana@relay.one", "old", T - 100, false);
  chats->textIn("@ana", "new", T, false);
  changes.clear();
  EXPECT_TRUE(chats->joinRelabelled());
  EXPECT_EQ(changes, std::vector<std::int64_t>{-1});
  const ChatThread& joined = chats->threadWith("@ana");
  ASSERT_EQ(joined.rows.size(), 2u);
  EXPECT_EQ(joined.rows[0].body, "old");
  // Someone still known by the longer form keeps that thread.
  chats->textIn("@bo@relay.two", "x", T, false);
  people.push_back(friendNamed("bo"));
  people.push_back(friendNamed("bo@relay.two"));
  EXPECT_FALSE(chats->joinRelabelled());
}

TEST_F(Chats, SnippetsDatesAndMessages) {
  auto chats = make();
  chats->textOut("@ana", "see you", T + 60'000);
  const ChatThread& thread = chats->threadWith("@ana");
  const base::Json conversation = chats->conversation(thread);
  EXPECT_EQ(conversation["snippet"], "You: see you");
  EXPECT_EQ(conversation["date"], T);  // the future shows as now
  EXPECT_EQ(conversation["people"][0]["name"], "Ana");
  chats->textOut(UsernameChats::kNotes, "milk");
  EXPECT_EQ(chats->conversation(chats->threadWith(UsernameChats::kNotes))["snippet"], "milk");
  chats->callNote("@ana", "Missed call", T + 70'000, false);
  const base::Json messages = chats->messages(thread.id, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["notice"], "call");
  EXPECT_EQ(messages[0]["via"], "net");
  EXPECT_FALSE(messages[0].contains("m"));
  EXPECT_EQ(chats->messages(thread.id, 0).size(), 2u);
  EXPECT_TRUE(chats->messages(12345, 0).empty());
}

TEST_F(Chats, WrittenStoresReadBackTheSame) {
  auto chats = make();
  chats->textOut("@ana", "hi", std::nullopt, "m1", "sent");
  chats->callNote("@ana", "call", T, true);
  chats->setDraft(chats->threadWith("@ana").id, "draft");
  chats->textIn("@bo", "yo");
  chats->markRead(chats->threadWith("@bo").id);
  const base::Json written = chats->toJson();
  auto again = make();
  again->load(written);
  EXPECT_EQ(again->toJson(), written);
  EXPECT_EQ(written["threads"][0]["d"], "draft");
  EXPECT_TRUE(written["threads"][1]["d"].is_null());
  EXPECT_FALSE(written["threads"][0]["rows"][1].contains("k"));
}

TEST_F(Chats, StoresThatDoNotFitStopTheLoad) {
  const char* broken[] = {
      R"({"threads":[{"a":"@x"}]})",
      R"({"threads":[{"id":1,"rows":[{"i":1}]}]})",
      R"({"next":"7"})",
      R"({"threads":[{"id":1,"d":5}]})",
      R"({"threads":[{"id":1,"rows":[{"i":1,"t":2,"k":"x"}]}]})",
      R"({"threads":{}})",
      R"({"threads":[3]})",
  };
  for (const char* text : broken) {
    auto chats = make();
    EXPECT_THROW(chats->load(base::Json::parse(text)), core::ShapeError) << text;
  }
  auto chats = make();
  chats->load(base::Json::parse(R"({"threads":[{"id":5,"a":"@x","rows":[{"i":1,"t":9,"b":3,"k":40}]}]})"));
  EXPECT_EQ(chats->thread(5)->readAt, 9);  // read up to its newest when never marked
  EXPECT_EQ(chats->thread(5)->rows[0].body, "3");
}

TEST_F(Chats, SendingNeedsWordsAndKeepsWhatCouldNotGo) {
  auto chats = make();
  EXPECT_THROW(base::runUntilDone(chats->send("@ana", "")), zelko::Failure);
  base::runUntilDone(chats->send("@ana", "hi"));
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(chats->threadWith("@ana").rows.empty());  // the friends service reports it
}

TEST_F(Chats, SearchStatesAndPhoneRecords) {
  people.push_back(friendNamed("Ana", "a2"));
  people.push_back({"cara", "c1", "", "Cara", "asked", ""});
  auto chats = make();
  EXPECT_EQ(chats->search("@AN").size(), 2u);
  EXPECT_EQ(chats->search("").size(), 2u);
  const auto states = chats->states();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["others"], base::Json::array({"a2"}));
  const auto records =
      UsernameChats::phoneRecords(base::Json::parse(R"([{"address":"+1"},{"address":"@ana"},{},7])"));
  EXPECT_EQ(records.size(), 2u);
  EXPECT_TRUE(UsernameChats::phoneRecords(nullptr).empty());
}

}  // namespace
}  // namespace desktop

#include "app/core/facade/answers.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"

namespace desktop {
namespace {

TEST(UsernamePeers, OnlyPeopleWhoseKeyFitsTheirIdPairAndBothSidesAgree) {
  const net::NetKeys mine = net::NetKeys::generate();
  const net::NetKeys theirs = net::NetKeys::generate();
  const std::string key = base::toBase64(theirs.publicKey());
  const std::string id = net::NetCrypto::idOf(theirs.publicKey());
  const std::vector<ChatPerson> people{
      {"ana", id, key, "Ana", "yes", ""},
      {"ana2", id, key, "", "asked", ""},
      {"x", id, key, "", "no", ""},
      {"y", "0000", key, "", "yes", ""},
      {"z", id, "not base64!", "", "yes", ""},
      {"w", id, base::toBase64(base::Bytes(32, 1)), "", "yes", ""},
  };
  const auto peers = UsernameChats::peersOf(people, mine);
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_EQ(peers[0]["address"], "@ana");
  EXPECT_EQ(peers[1]["address"], "");
  const auto theirSide =
      UsernameChats::peersOf({{"me", mine.id(), base::toBase64(mine.publicKey()), "", "yes", ""}}, theirs);
  ASSERT_EQ(theirSide.size(), 1u);
  EXPECT_EQ(theirSide[0]["key"], peers[0]["key"]);
  EXPECT_EQ(peers[0]["key"].size(), 32u);
}

}  // namespace
}  // namespace desktop
