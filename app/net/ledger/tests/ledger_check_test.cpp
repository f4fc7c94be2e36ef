// Two friends' devices compare their ledgers over a direct line joined back to back: what the relay lost is
// booked missing, asked for and sent again straight over the line; malformed, relayed and too frequent
// summaries are ignored; and the judgements of missing envelopes and of a relay calling a friend gone.

#include "app/net/ledger/ledger_check.h"

#include <gtest/gtest.h>

#include "app/net/ledger/tests/loopback_direct.h"
#include "app/net/switchboard/fs_store.h"
#include "app/net/switchboard/tests/switchboard_harness.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testing::aliceId;
using testing::bobId;
using testing::World;

// One friend's device: a relay that may lose what it is given, the direct line, the switchboard, the
// ledger and its check.
struct Side {
  Side(const std::string& me, const std::string& node, const std::string& other, testing::MemoryWire& wire,
       base::Clock& clock)
      : hub("hub", CarrierTraits{}, me, wire, clock),
        line(me, node),
        board({&hub, &line}, nullptr, me, peers, clock),
        ledger(
            std::string(32, node[0]), [other](const std::string& id) { return id == other; }, me,
            std::make_shared<MemoryFsStore>(), clock),
        lines(line),
        check(
            board, ledger, lines, peers, me, [] { return nullptr; }, {}, clock) {
    peers.peers[other] = Peer{other, World::keyOf(me, other), std::nullopt, std::nullopt};
    board.setLedger(&ledger);
    subs.push_back(board.received().listen([this](const Received& r) { received.push_back(r); }));
    subs.push_back(check.changes().listen([this](const int&) { ++told; }));
  }

  bool got(const std::string& id, const std::string& via) const {
    for (const auto& r : received)
      if (r.envelope.id() == id && r.via == via) return true;
    return false;
  }

  testing::MemoryCarrier hub;
  testing::LoopbackEnd line;
  testing::FakePeers peers;
  Switchboard board;
  Ledger ledger;
  testing::LoopbackLines lines;
  LedgerCheck check;
  std::vector<Received> received;
  std::vector<base::Subscription> subs;
  int told = 0;
};

Envelope text(const std::string& id) {
  Envelope::Options o;
  o.id = id;
  o.body = {{"t", id}};
  return Envelope("text", std::move(o));
}

Envelope ldg(base::OrderedJson body) {
  Envelope::Options o;
  o.ack = false;
  o.body = std::move(body);
  return Envelope("ldg", std::move(o));
}

class LedgerCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Clock::setCurrent(&clock);
    alice = std::make_unique<Side>(aliceId, "n-alice", bobId, wire, clock);
    bob = std::make_unique<Side>(bobId, "n-bob", aliceId, wire, clock);
    testing::LoopbackEnd::join(alice->line, bob->line);
    base::runUntilDone(alice->ledger.load());
    base::runUntilDone(bob->ledger.load());
  }
  void TearDown() override {
    base::runUntilDone(alice->check.stop());
    base::runUntilDone(bob->check.stop());
    base::runUntilDone(alice->board.dispose());
    base::runUntilDone(bob->board.dispose());
    alice.reset();
    bob.reset();
    World::settle();
    base::Clock::setCurrent(nullptr);
  }
  Peer bobPeer() { return *alice->peers.byId(bobId); }
  Peer alicePeer() { return *bob->peers.byId(aliceId); }
  void openLine() {
    alice->line.setOpen(true);
    alice->lines.changed();
    bob->lines.changed();
    World::settle();
  }

  base::FakeClock clock;
  testing::MemoryWire wire;
  std::unique_ptr<Side> alice, bob;
};

TEST_F(LedgerCheckTest, WhatTheRelayLostIsBookedMissingAskedForAndComesStraightOverTheLine) {
  base::runUntilDone(alice->board.send(bobPeer(), text("hello")));
  World::settle();
  ASSERT_TRUE(bob->got("hello", "hub"));
  clock.advance(1s);
  alice->hub.lose = [](std::size_t) { return true; };
  // Their acknowledgements never come: the sends wait on the fake clock.
  auto lost1 = alice->board.send(bobPeer(), text("lost-1"));
  auto lost2 = alice->board.send(bobPeer(), text("lost-2"));
  World::settle();
  EXPECT_FALSE(bob->got("lost-1", "hub"));
  clock.advance(3min);
  World::settle();
  ASSERT_TRUE(lost1.isDone() && lost2.isDone());

  alice->check.start();
  bob->check.start();
  openLine();
  for (int i = 0; i < 5; ++i)
    World::settle();

  // Both told each other once over the line; each took the other's summary.
  EXPECT_EQ(alice->told, 1);
  EXPECT_EQ(bob->told, 1);
  const auto missing = bob->ledger.missingFrom(aliceId);
  ASSERT_EQ(missing.size(), 2u);
  for (const auto& m : missing) {
    EXPECT_EQ(m.kind, "made") << m.id;  // no relay in use: nobody can be blamed
    EXPECT_EQ(m.relay, "");
    EXPECT_TRUE(m.came) << m.id;  // sent again over the line, so the friend really sent it
  }
  EXPECT_TRUE(bob->got("lost-1", "p2p"));
  EXPECT_TRUE(bob->got("lost-2", "p2p"));
  EXPECT_FALSE(bob->got("hello", "p2p"));
  // The envelope that did arrive is matched on both sides.
  bool matched = false;
  for (const auto& sent : alice->ledger.sentTo(bobId))
    matched = matched || (sent.id == "hello" && sent.matched);
  EXPECT_TRUE(matched);
  EXPECT_GT(alice->line.crossed, 0);
}

TEST_F(LedgerCheckTest, MalformedRelayedAndTooFrequentSummariesAreIgnored) {
  base::runUntilDone(alice->board.send(bobPeer(), text("hello")));
  World::settle();
  clock.advance(3min);
  bob->check.start();
  alice->line.setOpen(true);
  World::settle();
  const std::int64_t now = clock.epochMs();
  auto summary = [&](base::OrderedJson s) {
    base::OrderedJson body = base::OrderedJson::object();
    body["t"] = "sum";
    body["w"] = base::OrderedJson::array({now - 600'000, now});
    body["s"] = std::move(s);
    body["g"] = base::OrderedJson::array();
    return body;
  };
  const auto one = base::OrderedJson::array({base::OrderedJson::array({"gone-1", now - 180'000, "p"})});
  base::OrderedJson tooMany = base::OrderedJson::array();
  for (int i = 0; i < 501; ++i)
    tooMany.push_back(base::OrderedJson::array({"x" + std::to_string(i), now - 180'000, "p"}));
  base::OrderedJson threeW = summary(one);
  threeW["w"] = base::OrderedJson::array({1, 2, 3});
  base::OrderedJson ahead = summary(one);
  ahead["w"] = base::OrderedJson::array({now, now + 25 * 3'600'000LL});
  const std::vector<std::pair<const char*, base::OrderedJson>> refused = {
      {"501 sent", summary(tooMany)},
      {"route x",
       summary(base::OrderedJson::array({base::OrderedJson::array({"gone-1", now - 180'000, "x"})}))},
      {"three w", threeW},
      {"id of 33",
       summary(base::OrderedJson::array({base::OrderedJson::array({std::string(33, 'i'), now, "p"})}))},
  };
  for (const auto& [why, body] : refused) {
    base::runUntilDone(alice->board.sendOn(bobPeer(), ldg(body), alice->line.line));
    World::settle();
    EXPECT_EQ(bob->told, 0) << why;
  }
  // Through the relay a summary counts for nothing.
  Switchboard::SendOptions byRelay;
  byRelay.only = std::set<std::string>{"hub"};
  base::runUntilDone(alice->board.send(bobPeer(), ldg(summary(one)), byRelay));
  World::settle();
  EXPECT_EQ(bob->told, 0);

  // A clock a day off is taken in (it spends the device's turn) but books nothing.
  base::runUntilDone(alice->board.sendOn(bobPeer(), ldg(ahead), alice->line.line));
  World::settle();
  EXPECT_TRUE(bob->ledger.missingFrom(aliceId).empty());
  clock.advance(11min);

  // A good one is taken: the entry sent three minutes before it and never seen is missing; one sent a
  // minute before is not judged yet.
  auto good =
      summary(base::OrderedJson::array({base::OrderedJson::array({"gone-1", clock.epochMs() - 180'000, "o"}),
                                        base::OrderedJson::array({"fresh", clock.epochMs() - 60'000, "p"})}));
  good["w"] = base::OrderedJson::array({now - 600'000, clock.epochMs()});
  base::runUntilDone(alice->board.sendOn(bobPeer(), ldg(good), alice->line.line));
  World::settle();
  EXPECT_EQ(bob->told, 1);
  const auto missing = bob->ledger.missingFrom(aliceId);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].id, "gone-1");
  EXPECT_EQ(missing[0].kind, "made");

  // The same device again within ten minutes: ignored.
  good["w"] = base::OrderedJson::array({now - 600'000, clock.epochMs()});
  good["s"] =
      base::OrderedJson::array({base::OrderedJson::array({"gone-2", clock.epochMs() - 180'000, "p"})});
  base::runUntilDone(alice->board.sendOn(bobPeer(), ldg(good), alice->line.line));
  World::settle();
  EXPECT_EQ(bob->told, 1);
  EXPECT_EQ(bob->ledger.missingFrom(aliceId).size(), 1u);
}

TEST_F(LedgerCheckTest, ARequestIsAnsweredOnlyWithWhatWasSentToThatFriendAndWithinItsLimits) {
  base::runUntilDone(alice->board.send(bobPeer(), text("hello")));
  World::settle();
  alice->check.start();
  alice->line.setOpen(true);
  // The acknowledged envelope is no longer held; the friends service can rebuild it.
  int asked = 0;
  alice->check.holders.push_back([](const std::string&, const std::string&) -> std::optional<Envelope> {
    throw std::runtime_error("outbox unreadable");
  });
  alice->check.holders.push_back(
      [&](const std::string& friendId, const std::string& id) -> std::optional<Envelope> {
        ++asked;
        if (friendId == bobId && id == "hello") return text("hello");
        return std::nullopt;
      });
  auto request = [&](base::OrderedJson want) {
    base::OrderedJson body = base::OrderedJson::object();
    body["t"] = "dif";
    body["want"] = std::move(want);
    const int before = alice->line.crossed;
    base::runUntilDone(bob->board.sendOn(alicePeer(), ldg(body), bob->line.line));
    for (int i = 0; i < 3; ++i)
      World::settle();
    return alice->line.crossed - before;
  };
  base::OrderedJson tooMany = base::OrderedJson::array();
  for (int i = 0; i < 65; ++i)
    tooMany.push_back("hello");
  EXPECT_EQ(request(tooMany), 0);
  EXPECT_EQ(request(base::OrderedJson::array({std::string(33, 'h')})), 0);
  EXPECT_EQ(request(base::OrderedJson::array({"never-sent"})), 0);
  EXPECT_EQ(asked, 0);
  // Named twice, sent once, straight back over the line it was asked on.
  EXPECT_EQ(request(base::OrderedJson::array({"hello", "hello"})), 1);
  EXPECT_EQ(asked, 1);
}

TEST_F(LedgerCheckTest, ManualChecksAreSpacedAndAnAbsentDirectNetworkChecksNothing) {
  bob->check.start();
  EXPECT_TRUE(bob->check.canCheckNow());
  EXPECT_EQ(base::runUntilDone(bob->check.checkNow()), 0);  // no relay in use: nobody is here to dial
  EXPECT_FALSE(bob->check.canCheckNow());
  EXPECT_EQ(base::runUntilDone(bob->check.checkNow()), 0);
  clock.advance(61s);
  EXPECT_TRUE(bob->check.canCheckNow());

  auto absent = absentDirectLines("No direct network here.");
  LedgerCheck idle(
      bob->board, bob->ledger, *absent, bob->peers, bobId, [] { return nullptr; }, {}, clock);
  idle.start();
  EXPECT_FALSE(idle.canCheckNow());
  EXPECT_EQ(base::runUntilDone(idle.checkNow()), 0);
  try {
    base::runUntilDone(absent->up());
    ADD_FAILURE() << "an absent direct network came up";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "No direct network here.");
  }
  base::runUntilDone(idle.stop());
}

TEST(LedgerCheckJudging, AMissingEnvelopeIsJudgedAgainstThisDevicesSessionsWithTheRelay) {
  base::FakeClock clock;
  base::Clock::setCurrent(&clock);
  {
    Ledger ledger(
        std::string(32, 'd'), [](const std::string&) { return true; }, aliceId,
        std::make_shared<MemoryFsStore>(), clock);
    const std::string relay = "wss://relay.example.org/hub";
    const std::int64_t t = clock.epochMs();
    // Signed in from t - 1 h to t - 30 min; then a session from t - 10 min on a relay restarted at t - 11
    // min.
    ledger.relay(relay, t - 3'600'000, t - 1'800'000, t - 7'200'000);
    ledger.relay(relay, t - 600'000, t, t - 660'000);
    const std::int64_t during = t - 2'700'000, gap = t - 1'200'000, late = t - 300'000;
    struct Case {
      const char* why;
      std::int64_t at;
      const char* said;
      bool withRelay;
      bool same;
      const char* kind;
    };
    const std::vector<Case> cases = {
        {"passed while signed in", during, "p", true, true, "passed"},
        {"held while signed in", during, "k", true, true, "away"},
        {"held, then the relay restarted", gap, "k", true, true, "restart"},
        {"passed while not signed in", gap, "p", true, true, "made"},
        {"not through the relay", during, "o", true, true, "made"},
        {"no relay in use", during, "p", false, true, "made"},
        {"another relay", during, "p", true, false, "made"},
        {"held, no session after", late + 400'000, "k", true, true, "made"},
    };
    for (const auto& c : cases)
      EXPECT_EQ(LedgerCheck::kindOf(ledger, bobId, c.at, c.said,
                                    c.withRelay ? std::optional<std::string>(relay) : std::nullopt, c.same),
                c.kind)
          << c.why;
    ledger.unopened(Peer{bobId, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(LedgerCheck::kindOf(ledger, bobId, clock.epochMs() - 20'000, "p", relay, true), "made");
    (void)late;
  }
  base::Clock::setCurrent(nullptr);
}

TEST(LedgerCheckJudging, ARelayCallsAConnectedFriendGoneOnlyWhenBothSessionsAreSettled) {
  const std::int64_t now = 1'700'000'000'000, to = now;
  const LedgerCheck::Session theirs{true, to - 120'000, to - 30'000};
  const LedgerCheck::Seen mine{true, true, false, now - 300'000};
  EXPECT_TRUE(LedgerCheck::goneSign(theirs, to, 0, mine, now));
  struct Case {
    const char* why;
    LedgerCheck::Session theirs;
    LedgerCheck::Seen mine;
  };
  const std::vector<Case> cases = {
      {"friend invisible", {false, to - 120'000, to - 30'000}, mine},
      {"friend's session under a minute", {true, to - 30'000, to - 10'000}, mine},
      {"relay not heard by the friend lately", {true, to - 600'000, to - 180'000}, mine},
      {"heard after the summary", {true, to - 120'000, to + 1}, mine},
      {"the relay says the friend is here", theirs, {true, true, true, now - 300'000}},
      {"not watching the friend", theirs, {true, false, false, now - 300'000}},
      {"own session under a minute", theirs, {true, true, false, now - 30'000}},
      {"own relay link down", theirs, {false, true, false, now - 300'000}},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(LedgerCheck::goneSign(c.theirs, to, 0, c.mine, now)) << c.why;
}

TEST(LedgerCheckJudging, TheSameRelayByAddressOrByTheMakersHosts) {
  const std::vector<std::string> site = {"zelko.example"};
  EXPECT_TRUE(LedgerCheck::sameRelay(" WSS://Relay.Example.org/hub/ ", "wss://relay.example.org/hub", site));
  EXPECT_FALSE(LedgerCheck::sameRelay("wss://a.example.org/hub", "wss://b.example.org/hub", site));
  EXPECT_TRUE(LedgerCheck::sameRelay("wss://zelko.example/hub", "wss://www.zelko.example/hub", site));
  EXPECT_FALSE(LedgerCheck::sameRelay("wss://zelko.example/hub", "wss://other.example/hub", site));
  EXPECT_FALSE(LedgerCheck::sameRelay("wss://zelko.example/hub", "wss://www.zelko.example/hub", {}));
}

}  // namespace
}  // namespace net
