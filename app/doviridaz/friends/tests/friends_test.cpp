#include "app/doviridaz/friends/friends.h"

#include <gtest/gtest.h>

#include <map>

#include "base/main_loop.h"

namespace doviridaz {
namespace {

using net::Delivery;
using net::Envelope;

const std::string kAnn(32, 'a');
const std::string kBob(32, 'b');
const std::string kEve(32, 'e');
const std::string kMe(32, 'f');

struct Row {
  std::string address, text, mid, state;
  bool in = false;
};

struct Sent {
  net::Peer peer;
  Envelope envelope;
  FriendSend how;
};

struct FakePort : FriendsPort {
  bool internet() override { return up; }
  std::optional<net::Peer> peer(const std::string& id) const override {
    if (id != kAnn && id != kBob && id != kEve) return std::nullopt;
    return net::Peer{id, base::Bytes(32, 1), std::nullopt, std::nullopt};
  }
  bool waitingAtRelay(const std::string& id) const override { return waiting.contains(id); }
  base::Task<Delivery> send(net::Peer to, Envelope envelope, FriendSend how) override {
    sent.push_back(Sent{to, envelope, how});
    Delivery d = answer;
    d.id = envelope.id();
    co_return d;
  }
  base::Task<std::int64_t> storeOut(std::string address, std::string text, std::int64_t, std::string mid,
                                    std::optional<std::string>) override {
    const std::int64_t row = next++;
    rows[row] = Row{address, text, mid, "sending", false};
    co_return row;
  }
  base::Task<void> rowState(std::int64_t row, std::string state) override {
    rows[row].state = state;
    co_return;
  }
  base::Task<void> dropRow(std::int64_t row) override {
    rows.erase(row);
    co_return;
  }
  base::Task<std::optional<std::int64_t>> storeIn(std::string address, std::string text, std::int64_t at,
                                                  std::string mid, bool) override {
    rows[next++] = Row{address, text, mid, "in", true};
    co_return at;
  }
  base::Task<std::vector<core::E2eState>> states() override {
    ++refreshes;
    co_return list;
  }
  base::Task<void> setFriend(std::string address, std::string state) override {
    friendSets.emplace_back(address, state);
    for (auto& s : list)
      if (s.address == address) s.friendState = state;
    co_return;
  }
  bool isMine(const net::Peer& p) const override { return p.id == kMe && p.key.has_value(); }
  base::Task<Delivery> sendMine(Envelope envelope, std::string tag, bool, bool) override {
    mine.emplace_back(envelope, tag);
    Delivery d = mineAnswer;
    d.id = envelope.id();
    co_return d;
  }
  base::Task<bool> keepReadMark(std::string address, std::int64_t at) override {
    auto& mark = marks[address];
    if (mark >= at) co_return false;
    mark = at;
    co_return true;
  }
  void deliver(net::Peer from, Envelope envelope, bool sealed = true) {
    received_.add(net::Received{std::move(from), std::move(envelope), "hub", sealed, {}});
  }
  void ack(const std::string& id) { acked_.add(id); }

  bool up = true;
  Delivery answer{"", "hub", net::Handed::passed, true, {}};
  std::set<std::string> waiting;
  std::vector<Sent> sent;
  std::map<std::int64_t, Row> rows;
  std::int64_t next = 1;
  std::vector<core::E2eState> list;
  std::vector<std::pair<std::string, std::string>> friendSets;
  int refreshes = 0;
  std::vector<std::pair<Envelope, std::string>> mine;
  Delivery mineAnswer{"", "hub", net::Handed::passed, false, {}};
  std::map<std::string, std::int64_t> marks;
};

struct MemorySettings : FriendsSettings {
  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { values[key] = value; }
  void keep(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

core::E2eState state(const std::string& address, const std::string& id, const std::string& friendship,
                     const std::string& sealing = "on") {
  core::E2eState s;
  s.address = address;
  s.state = sealing;
  s.id = id;
  s.friendState = friendship;
  return s;
}

Envelope text(const std::string& words, std::optional<std::string> id = std::nullopt) {
  Envelope::Options o;
  o.body = {{"t", words}};
  o.id = std::move(id);
  return Envelope("text", std::move(o));
}

Envelope friendWord(const std::string& what) {
  Envelope::Options o;
  o.body = {{"do", what}};
  return Envelope("friend", std::move(o));
}

net::Peer peerOf(const std::string& id) {
  return net::Peer{id, base::Bytes(32, 1), std::nullopt, std::nullopt};
}

class FriendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port->list = {state("@ann", kAnn, "yes"), state("@bob", kBob, "invited")};
    start();
  }
  void start() {
    friends = std::make_unique<Friends>(port, clock);
    base::runUntilDone(friends->start(&settings));
  }
  void settle() {
    base::runUntil([&] { return friends->running() == 0; }, std::chrono::milliseconds(200));
    base::drain();
  }
  std::size_t rowsIn() const {
    std::size_t n = 0;
    for (const auto& [row, r] : port->rows)
      n += r.in ? 1 : 0;
    return n;
  }

  base::FakeClock clock;
  std::shared_ptr<FakePort> port = std::make_shared<FakePort>();
  MemorySettings settings;
  std::unique_ptr<Friends> friends;
};

TEST_F(FriendsTest, DigitsAndResendWaits) {
  const std::vector<std::pair<int, int>> waits = {{0, 20},  {1, 20},  {2, 40},  {3, 80},
                                                  {4, 160}, {5, 300}, {40, 300}};
  for (auto [tries, seconds] : waits)
    EXPECT_EQ(Friends::resendAfter(tries), std::chrono::seconds(seconds)) << tries;
}

TEST_F(FriendsTest, SendingNeedsAFriendSealingAndInternetAndFilesNothingOtherwise) {
  port->list.push_back(state("@cat", kEve, "yes", "none"));
  base::runUntilDone(friends->refresh());
  EXPECT_FALSE(base::runUntilDone(friends->sendText("@bob", "not yet")));  // invited, not a friend
  EXPECT_FALSE(base::runUntilDone(friends->sendText("@cat", "no seal")));
  EXPECT_FALSE(base::runUntilDone(friends->sendText("@nobody", "who")));
  port->up = false;
  EXPECT_FALSE(base::runUntilDone(friends->sendText("@ann", "offline")));
  EXPECT_TRUE(port->rows.empty());
  EXPECT_TRUE(port->sent.empty());
}

TEST_F(FriendsTest, AnAcknowledgedSendIsDeliveredAndNeverQueued) {
  EXPECT_TRUE(base::runUntilDone(friends->sendText("@ann", "hello")));
  ASSERT_EQ(port->sent.size(), 1u);
  EXPECT_EQ(port->sent[0].envelope.kind(), "text");
  EXPECT_EQ(port->sent[0].envelope.body()["t"], "hello");
  EXPECT_TRUE(port->sent[0].how.sealed);
  EXPECT_EQ(port->rows.at(1).state, "delivered");
  EXPECT_TRUE(friends->queue().empty());
  EXPECT_EQ(friends->seen().back(), port->sent[0].envelope.id());
}

TEST_F(FriendsTest, AnUnacknowledgedTextIsQueuedKeptAcrossARestartAndDeliveredByTheLaterAck) {
  port->answer = Delivery{"", "hub", net::Handed::held, false, {}};
  ASSERT_TRUE(base::runUntilDone(friends->sendText("@ann", "later")));
  EXPECT_EQ(port->rows.at(1).state, "sent");
  ASSERT_EQ(friends->queue().size(), 1u);
  const std::string id = port->sent[0].envelope.id();
  EXPECT_NE(settings.values["friends_out"].find(id), std::string::npos);

  // Resends go at 20 s and then double, each with the text's own id and time.
  clock.advance(std::chrono::seconds(21));
  settle();
  ASSERT_EQ(port->sent.size(), 2u);
  EXPECT_EQ(port->sent[1].envelope.id(), id);
  EXPECT_EQ(port->sent[1].envelope.at(), port->sent[0].envelope.at());
  EXPECT_EQ(friends->queue().find(id)->tries, 2);

  friends.reset();
  start();
  ASSERT_EQ(friends->queue().size(), 1u);
  port->ack(id);
  settle();
  EXPECT_TRUE(friends->queue().empty());
  EXPECT_EQ(port->rows.at(1).state, "delivered");
  EXPECT_EQ(settings.values["friends_out"], "[]");
}

TEST_F(FriendsTest, AQueuedTextFailsAfterSeventyTwoHoursAndWaitsAnHourWhenTheRelayHoldsMessages) {
  port->answer = Delivery{"", "hub", net::Handed::passed, false, {}};
  ASSERT_TRUE(base::runUntilDone(friends->sendText("@ann", "one")));
  port->waiting.insert(kAnn);
  clock.advance(std::chrono::seconds(21));
  settle();
  const std::string id = port->sent[0].envelope.id();
  EXPECT_EQ(friends->queue().find(id)->nextAt - clock.epochMs(), Friends::waitingMs - 1000);
  clock.advance(std::chrono::hours(72));
  settle();
  EXPECT_TRUE(friends->queue().empty());
  EXPECT_EQ(port->rows.at(1).state, "failed");
}

TEST_F(FriendsTest, NoCarrierMeansNoRowAndARelaysRefusalIsKeptForTheWords) {
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
      {{"hub: their relay would not take it"}, "their relay would not take it"},
      {{"hub: the relay could not be reached"}, std::nullopt},
      {{": relay at the start", "sms: not connected to a relay"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [reasons, refusal] : cases) {
    port->answer = Delivery{"", std::nullopt, std::nullopt, false, reasons};
    EXPECT_FALSE(base::runUntilDone(friends->sendText("@ann", "refused")));
    EXPECT_EQ(friends->lastRefusal, refusal);
  }
  EXPECT_TRUE(port->rows.empty());
}

TEST_F(FriendsTest, AFriendsTextIsFiledOnceAndOnlyFromTheSealedPeerTheConversationNames) {
  const Envelope once = text("hi ann here", "00000000000000aa");
  port->deliver(peerOf(kAnn), once);
  port->deliver(peerOf(kAnn), once);  // a second route brought it again
  settle();
  EXPECT_EQ(rowsIn(), 1u);

  // Plain, from an unknown id, or with an empty text: nothing is filed.
  port->deliver(peerOf(kAnn), text("plain"), false);
  port->deliver(peerOf(kEve), text("I am ann, believe me"));
  port->deliver(peerOf(kAnn), text(""));
  Envelope::Options badBody;
  badBody.body = {{"t", 5}};
  port->deliver(peerOf(kAnn), Envelope("text", std::move(badBody)));
  settle();
  EXPECT_EQ(rowsIn(), 1u);
  // The unknown sender made one forced refresh and got no answer on a computer.
  EXPECT_TRUE(port->sent.empty());

  // An own-device kind from a friend falls through and is ignored.
  Envelope::Options copy;
  copy.body = {{"a", "@ann"}, {"t", "forged copy"}};
  port->deliver(peerOf(kAnn), Envelope("mine", std::move(copy)));
  settle();
  EXPECT_EQ(rowsIn(), 1u);
}

TEST_F(FriendsTest, FriendStepsFollowTheOtherSide) {
  port->list = {state("5551234567", kBob, "asked"), state("5559876543", kEve, "")};
  friends->setOnPhone(true);
  base::runUntilDone(friends->refresh());
  port->sent.clear();
  // "ask" from someone this user asked makes both friends and says yes back.
  port->deliver(peerOf(kBob), friendWord("ask"));
  settle();
  EXPECT_EQ(friends->stateOf("5551234567"), "yes");
  ASSERT_EQ(port->sent.size(), 1u);
  EXPECT_EQ(port->sent[0].envelope.body()["do"], "yes");
  // A text from someone with no friendship is filed and answered with "end".
  port->deliver(peerOf(kEve), text("hello?"));
  settle();
  EXPECT_EQ(rowsIn(), 1u);
  ASSERT_EQ(port->sent.size(), 2u);
  EXPECT_EQ(port->sent[1].envelope.body()["do"], "end");
  // "yes" without a friendship only marks an invitation.
  port->deliver(peerOf(kEve), friendWord("yes"));
  settle();
  EXPECT_EQ(friends->stateOf("5559876543"), "invited");
  // A word outside the four is dropped.
  port->deliver(peerOf(kEve), friendWord("maybe"));
  settle();
  EXPECT_EQ(friends->stateOf("5559876543"), "invited");
}

TEST_F(FriendsTest, AUsernameConversationIgnoresEndAndTheSeenIdsKeepTheLastThousand) {
  port->deliver(peerOf(kAnn), friendWord("end"));
  settle();
  EXPECT_EQ(friends->stateOf("@ann"), "yes");
  for (int i = 0; i < 1001; ++i)
    port->deliver(peerOf(kAnn), text("n" + std::to_string(i)));
  settle();
  EXPECT_EQ(friends->seen().size(), Friends::maxSeen);
  EXPECT_EQ(rowsIn(), 1001u);
}

Envelope readMarks(const base::OrderedJson& r) {
  Envelope::Options o;
  o.body = {{"r", r}};
  return Envelope("mine-read", std::move(o));
}

TEST_F(FriendsTest, ReadMarksGoToOwnDevicesGatheredNewestPerConversationAndInBatchesOf400) {
  const std::int64_t now = clock.epochMs();
  friends->noteRead("@ann", now - 5000);
  friends->noteRead("@ann", now - 1000);
  friends->noteRead("@ann", now - 3000);  // older than the pending one
  friends->noteRead("5551234567", now);   // phone conversations are not covered
  friends->noteRead("s:chan", now - 2000);
  clock.advance(std::chrono::milliseconds(399));
  settle();
  EXPECT_TRUE(port->mine.empty());
  clock.advance(std::chrono::milliseconds(1));
  settle();
  ASSERT_EQ(port->mine.size(), 1u);
  EXPECT_EQ(port->mine[0].first.kind(), "mine-read");
  EXPECT_EQ(port->mine[0].second, "kept");
  EXPECT_EQ(port->mine[0].first.body()["r"],
            (base::OrderedJson{{"@ann", now - 1000}, {"s:chan", now - 2000}}));
  EXPECT_TRUE(port->sent.empty());  // never to a friend

  port->mine.clear();
  for (int i = 0; i < 900; ++i)
    friends->noteRead("@p" + std::to_string(i), now);
  clock.advance(std::chrono::milliseconds(400));
  settle();
  ASSERT_EQ(port->mine.size(), 3u);
  EXPECT_EQ(port->mine[0].first.body()["r"].size(), 400u);
  EXPECT_EQ(port->mine[2].first.body()["r"].size(), 100u);
}

TEST_F(FriendsTest, UnacknowledgedMarksAreSentAgainFiveTimesAndThenGivenUp) {
  friends->noteRead("@ann", clock.epochMs());
  clock.advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(friends->readWatched(), 1u);
  for (int i = 0; i < 12; ++i) {
    clock.advance(std::chrono::seconds(300));
    settle();
  }
  EXPECT_EQ(port->mine.size(), 6u);
  EXPECT_EQ(friends->readWatched(), 0u);
  EXPECT_EQ(settings.values["read_out"], "");  // given up

  // An acknowledgement settles a watched batch at once.
  friends->noteRead("@bob", clock.epochMs());
  port->mineAnswer.acked = true;
  clock.advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(friends->readWatched(), 0u);
}

TEST_F(FriendsTest, MarksFromAnOwnDeviceApplyOnceTravelOnAndAreCheckedOneByOne) {
  const std::int64_t now = clock.epochMs();
  base::OrderedJson r = base::OrderedJson::object();
  r["@ann"] = now - 10;
  r["@far"] = now + 49LL * 3600 * 1000;
  r["@near"] = now + 47LL * 3600 * 1000;
  r["@zero"] = 0;
  r["@word"] = "x";
  port->deliver(peerOf(kMe), readMarks(r));
  settle();
  EXPECT_EQ(port->marks.count("@far"), 0u);
  EXPECT_EQ(port->marks.at("@near"), now + 47LL * 3600 * 1000);
  EXPECT_EQ(port->marks.at("@ann"), now - 10);
  clock.advance(std::chrono::milliseconds(400));
  settle();
  ASSERT_EQ(port->mine.size(), 1u);
  EXPECT_EQ(port->mine[0].second, "");  // passed on, not kept
  // The same marks again move nothing here and stop travelling.
  port->deliver(peerOf(kMe), readMarks(r));
  clock.advance(std::chrono::milliseconds(400));
  settle();
  EXPECT_EQ(port->mine.size(), 1u);
  // From a friend, or unsealed, they are not taken at all.
  base::OrderedJson later{{"@ann", now}};
  port->deliver(peerOf(kAnn), readMarks(later));
  port->deliver(peerOf(kMe), readMarks(later), false);
  settle();
  EXPECT_EQ(port->marks.at("@ann"), now - 10);

  base::OrderedJson many = base::OrderedJson::object();
  for (int i = 0; i < 401; ++i)
    many["@m" + std::to_string(i)] = now;
  port->deliver(peerOf(kMe), readMarks(many));
  settle();
  EXPECT_EQ(port->marks.count("@m399"), 1u);
  EXPECT_EQ(port->marks.count("@m400"), 0u);
}

Envelope copyOf(const base::OrderedJson& body) {
  Envelope::Options o;
  o.body = body;
  return Envelope("mine", std::move(o));
}

TEST_F(FriendsTest, TextsAreCopiedToOwnDevicesOnceAndCopiesFromThemAreFiledAndPassedOn) {
  ASSERT_TRUE(base::runUntilDone(friends->sendText("@ann", "to ann")));
  settle();
  ASSERT_EQ(port->mine.size(), 1u);
  EXPECT_EQ(port->mine[0].first.kind(), "mine");
  EXPECT_EQ(port->mine[0].second, "kept");
  const auto& body = port->mine[0].first.body();
  EXPECT_EQ(body["a"], "@ann");
  EXPECT_EQ(body["t"], "to ann");
  EXPECT_EQ(body["o"], true);
  EXPECT_EQ(friends->copies().size(), 1u);
  // The other device's acknowledgement confirms the copy.
  port->ack(port->mine[0].first.id());
  settle();
  EXPECT_TRUE(friends->copies().empty());

  // A copy from another own device is filed and passed on once, without the kept tag.
  port->mine.clear();
  const base::OrderedJson in{{"a", "@ann"},           {"t", "from ann"}, {"i", "00000000000000c1"},
                             {"at", clock.epochMs()}, {"o", false},      {"n", 1}};
  port->deliver(peerOf(kMe), copyOf(in));
  port->deliver(peerOf(kMe), copyOf(in));  // the same message by another route
  settle();
  EXPECT_EQ(rowsIn(), 1u);
  ASSERT_EQ(port->mine.size(), 1u);
  EXPECT_EQ(port->mine[0].second, "");
  EXPECT_EQ(port->mine[0].first.body()["p"], 1);
  // A passed-on copy is filed and goes no further; a copy from a friend is not taken.
  base::OrderedJson passed = in;
  passed["i"] = "00000000000000c2";
  passed["p"] = 1;
  port->deliver(peerOf(kMe), copyOf(passed));
  base::OrderedJson forged = in;
  forged["i"] = "00000000000000c3";
  port->deliver(peerOf(kAnn), copyOf(forged));
  settle();
  EXPECT_EQ(rowsIn(), 2u);
  EXPECT_EQ(port->mine.size(), 1u);
}

TEST_F(FriendsTest, HeldCopiesAreCappedKeptAcrossARestartAndTooLargeOnesDropped) {
  port->mineAnswer = Delivery{"", std::nullopt, std::nullopt, false, {"not in the account's own room"}};
  for (int i = 0; i < 301; ++i) {
    const base::OrderedJson in{{"a", "@ann"},
                               {"t", "n" + std::to_string(i)},
                               {"i", "id" + std::to_string(i)},
                               {"at", clock.epochMs()},
                               {"o", true}};
    port->deliver(peerOf(kMe), copyOf(in));
  }
  settle();
  ASSERT_EQ(friends->copies().size(), Friends::maxCopies);
  EXPECT_EQ(friends->copies().front().messageId(), "id1");
  friends.reset();
  start();
  EXPECT_EQ(friends->copies().size(), Friends::maxCopies);

  const base::OrderedJson huge{
      {"a", "@ann"}, {"t", std::string(60'000, 'x')}, {"i", "big"}, {"at", clock.epochMs()}, {"o", true}};
  port->deliver(peerOf(kMe), copyOf(huge));
  settle();
  for (const auto& c : friends->copies())
    EXPECT_NE(c.messageId(), "big");
}

}  // namespace
}  // namespace doviridaz
