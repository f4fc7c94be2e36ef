#include "app/net/ledger/ledger.h"

#include <gtest/gtest.h>

#include <map>

#include "app/net/switchboard/fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

using base::OrderedJson;

const std::string kMe = "00000000000000000000000000000000";
const std::string kAda = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kBo = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kDevice = "d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1";
constexpr std::int64_t kDay = 86'400'000;

// A store whose contents a test can see and whose writes can be made to fail.
class PeekStore : public FsStore {
 public:
  base::Task<std::optional<std::string>> read(std::string key) override {
    auto it = values.find(key);
    if (it == values.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Task<void> write(std::string key, std::string value) override {
    if (failWrites) throw std::runtime_error("disk full");
    if (onWrite) onWrite(key);
    if (value.empty())
      values.erase(key);
    else
      values[key] = std::move(value);
    co_return;
  }
  OrderedJson json(const std::string& key) const { return OrderedJson::parse(values.at(key)); }

  std::map<std::string, std::string> values;
  bool failWrites = false;
  std::function<void(const std::string&)> onWrite;
};

Envelope listedEnvelope(const std::string& id, const std::string& kind = "msg", bool ack = true) {
  Envelope::Options o;
  o.id = id;
  o.ack = ack;
  return Envelope(kind, o);
}

class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Clock::setCurrent(&clock); }
  void TearDown() override { base::Clock::setCurrent(nullptr); }

  std::unique_ptr<Ledger> make(const std::string& device = kDevice) {
    return std::make_unique<Ledger>(
        device, [this](const std::string& id) { return friends.contains(id); }, kMe, store, clock);
  }
  void settle(const base::Task<void>& task) { base::runUntilDone(task); }

  base::FakeClock clock;
  std::shared_ptr<PeekStore> store = std::make_shared<PeekStore>();
  std::set<std::string> friends{kAda, kBo, kMe};
  Peer ada{kAda, {}, {}, {}};
  Peer bo{kBo, {}, {}, {}};
};

TEST_F(LedgerTest, OnlyListedEnvelopesOfFriendsAreBookedButTheFirstTryStartsKeeping) {
  auto ledger = make();
  ledger->sent(ada, listedEnvelope("n1", "msg", false), Handed::passed, "hub");
  ledger->sent(ada, listedEnvelope("p1", "ping"), Handed::passed, "hub");
  ledger->sent(ada, listedEnvelope(std::string(33, 'x')), Handed::passed, "hub");
  EXPECT_TRUE(ledger->sentTo(kAda).empty());
  EXPECT_EQ(ledger->keptSince(kAda), clock.epochMs());
  ledger->sent(ada, listedEnvelope(std::string(32, 'x')), Handed::passed, "hub");
  EXPECT_EQ(ledger->sentTo(kAda).size(), 1u);

  Peer me{kMe, {}, {}, {}};
  ledger->sent(me, listedEnvelope("m1"), Handed::passed, "hub");
  EXPECT_FALSE(ledger->keptSince(kMe));
  Peer stranger{"cccccccccccccccccccccccccccccccc", {}, {}, {}};
  ledger->came(stranger, listedEnvelope("s1"), "hub");
  EXPECT_TRUE(ledger->gotFrom(stranger.id).empty());
}

TEST_F(LedgerTest, ARelayHandOverKeepsItsFactsWhenTheEnvelopeAlsoGoesAnotherWay) {
  auto ledger = make();
  ledger->sent(ada, listedEnvelope("e1"), Handed::held, "hub");
  const auto relayAt = clock.epochMs();
  ledger->sent(ada, listedEnvelope("e2"), Handed::passed, "lan");
  clock.advance(std::chrono::seconds(5));
  ledger->sent(ada, listedEnvelope("e1"), Handed::passed, "lan");
  auto sent = ledger->sentTo(kAda);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].id, "e1");
  EXPECT_EQ(sent[1].carrier, "hub");
  EXPECT_TRUE(sent[1].held);
  EXPECT_EQ(sent[1].at, relayAt);

  ledger->sent(ada, listedEnvelope("e2"), Handed::passed, "hub");
  sent = ledger->sentTo(kAda);
  EXPECT_EQ(sent[1].id, "e2");
  EXPECT_EQ(sent[1].carrier, "hub");
  EXPECT_FALSE(sent[1].held);
}

TEST_F(LedgerTest, ArrivalsAreBookedOnceAndAMissingOneThatCameChargesItsRelay) {
  struct Case {
    std::string kind;
    std::string relay;
    std::vector<std::int64_t> row;
    std::optional<LedgerWrongKind> wrong;
  };
  const std::vector<Case> cases = {
      {"restart", "r1", {0, 1, 1}, std::nullopt},
      {"passed", "r1", {0, 1, 0}, LedgerWrongKind::passed},
      {"away", "r1", {0, 1, 0}, LedgerWrongKind::away},
      {"made", "r1", {0, 1, 0}, std::nullopt},
      {"passed", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + "/" + c.relay);
    auto ledger = make();
    ledger->putMissing(kAda, "m1", c.kind, c.relay);
    EXPECT_TRUE(ledger->wasMissing(kAda, "m1"));
    ledger->came(ada, listedEnvelope("m1"), "hub");
    ledger->came(ada, listedEnvelope("m1"), "lan");
    ASSERT_EQ(ledger->gotFrom(kAda).size(), 1u);
    EXPECT_EQ(ledger->gotFrom(kAda)[0].carrier, "hub");
    EXPECT_TRUE(ledger->missingFrom(kAda)[0].came);
    auto relays = ledger->relays();
    if (c.relay.empty()) {
      EXPECT_TRUE(relays.empty());
      continue;
    }
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0].days.at(Ledger::dayOf(clock.epochMs())), c.row);
    EXPECT_EQ(relays[0].wrongs.size(), c.wrong ? 1u : 0u);
    if (c.wrong) {
      EXPECT_EQ(relays[0].wrongs[0].kind, *c.wrong);
    }
  }
}

TEST_F(LedgerTest, AnswersAndMatchesMarkEntriesOnce) {
  auto ledger = make();
  ledger->answered(ada, "never");
  EXPECT_TRUE(ledger->sentTo(kAda).empty());
  ledger->sent(ada, listedEnvelope("e1"), Handed::passed, "hub");
  ledger->answered(ada, "e1");
  EXPECT_TRUE(ledger->sentTo(kAda)[0].answered);
  EXPECT_EQ(ledger->matchSent(kAda, "e1"), std::make_pair(false, true));
  EXPECT_EQ(ledger->matchSent(kAda, "e1"), std::make_pair(false, false));
  EXPECT_EQ(ledger->matchSent(kAda, "nope"), std::make_pair(false, false));
  ledger->came(ada, listedEnvelope("g1"), "hub");
  EXPECT_TRUE(ledger->matchGot(kAda, "g1"));
  EXPECT_FALSE(ledger->matchGot(kAda, "g1"));
}

TEST_F(LedgerTest, SessionsAndChecksKeepTheirLimits) {
  auto ledger = make();
  ledger->relay("r1", 0, 5, 0);
  EXPECT_TRUE(ledger->sessions().empty());
  const auto start = clock.epochMs();
  ledger->relay("r1", start, start + 100, 0);
  ledger->relay("r1", start, start + 50, 7);
  EXPECT_EQ(ledger->sessions()[0].heard, start + 100);
  ledger->relay("r1", start, start + 200, 7);
  EXPECT_EQ(ledger->sessions()[0].since, 7);

  ledger->checked("r1", kAda, "0123456789abcdef0123", 3, {});
  EXPECT_EQ(ledger->relays()[0].checks[0].device, "0123456789abcdef");
  EXPECT_EQ(ledger->relays()[0].matched(clock.epochMs()), 3);
  for (const char* relay : {"r2", "r3", "r4"}) {
    clock.advance(std::chrono::seconds(1));
    ledger->checked(relay, kAda, "dev", 1, {});
  }
  clock.advance(std::chrono::seconds(1));
  ledger->checked("r5", kBo, "dev", 1, {});
  std::vector<std::string> kept;
  for (const auto& r : ledger->relays())
    kept.push_back(r.relay);
  EXPECT_EQ(kept, (std::vector<std::string>{"r2", "r3", "r4", "r5"}));
  EXPECT_EQ(ledger->comparedWith(kBo), clock.epochMs());
}

TEST_F(LedgerTest, TheOldestGotEntryBeyondTheCapMovesTheHorizon) {
  auto ledger = make();
  EXPECT_FALSE(ledger->horizon(kAda));
  auto empty = ledger->summary(kAda);
  EXPECT_EQ(empty.dump(), OrderedJson({{"w", {clock.epochMs(), clock.epochMs()}},
                                       {"s", OrderedJson::array()},
                                       {"g", OrderedJson::array()}})
                              .dump());
  const auto firstAt = clock.epochMs();
  for (int i = 0; i < 501; ++i) {
    ledger->came(ada, listedEnvelope("g" + std::to_string(i)), "hub");
    clock.advance(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ledger->gotFrom(kAda).size(), 500u);
  EXPECT_EQ(ledger->gotFrom(kAda)[0].id, "g1");
  EXPECT_EQ(ledger->horizon(kAda), firstAt + 1);
  clock.advance(std::chrono::milliseconds(8 * kDay));
  EXPECT_EQ(ledger->horizon(kAda), clock.epochMs() - Ledger::weekMs);
}

TEST_F(LedgerTest, SummariesCodeTheRouteOfEachSentEntry) {
  auto ledger = make();
  ledger->sent(ada, listedEnvelope("k1"), Handed::held, "hub");
  ledger->sent(ada, listedEnvelope("p1"), Handed::passed, "hub");
  ledger->sent(ada, listedEnvelope("o1"), Handed::passed, "lan");
  ledger->came(ada, listedEnvelope("g1"), "p2p");
  const auto s = ledger->summary(kAda);
  EXPECT_EQ(s["s"][0][2], "k");
  EXPECT_EQ(s["s"][1][2], "p");
  EXPECT_EQ(s["s"][2][2], "o");
  EXPECT_EQ(s["g"], OrderedJson::array({"g1"}));
}

TEST_F(LedgerTest, TimeQueriesFollowTheirWindows) {
  auto ledger = make();
  const auto base = clock.epochMs();
  clock.advance(std::chrono::seconds(1));
  ledger->relay("r1", base + 100'000, base + 200'000, 0);
  EXPECT_TRUE(ledger->connectedAt("r1", base + 110'000));
  EXPECT_FALSE(ledger->connectedAt("r1", base + 195'000));
  ledger->relay("r1", base + 105'000, base + 300'000, base + 104'000);
  EXPECT_FALSE(ledger->restartedAfter("r1", base + 96'000));
  EXPECT_TRUE(ledger->restartedAfter("r1", base + 90'000) == false);
  ledger->relay("r1", base + 150'000, base + 300'000, base + 149'000);
  EXPECT_TRUE(ledger->restartedAfter("r1", base + 120'000));
  ledger->unopened(ada);
  EXPECT_TRUE(ledger->unopenedNear(kAda, clock.epochMs() + 30'000));
  EXPECT_FALSE(ledger->unopenedNear(kAda, clock.epochMs() + 30'001));

  RelayRecord record("r9");
  EXPECT_EQ(record.lastChecked(), 0);
  EXPECT_EQ(record.devices(), 0);
  const auto now = clock.epochMs();
  record.days[Ledger::dayOf(now - 6 * kDay)] = {2, 0, 0};
  record.days[Ledger::dayOf(now - 7 * kDay)] = {5, 0, 0};
  EXPECT_EQ(record.matched(now), 2);
}

TEST_F(LedgerTest, SavesAfterTwentySecondsAndLoadsBackWithWhatWasBookedMeanwhile) {
  {
    auto ledger = make();
    settle(ledger->load());
    ledger->sent(ada, listedEnvelope("e1"), Handed::held, "hub");
    ledger->came(ada, listedEnvelope("g1"), "hub");
    ledger->relay("r1", clock.epochMs(), clock.epochMs() + 5, 0);
    clock.advance(std::chrono::seconds(19));
    EXPECT_FALSE(store->values.contains("ldg"));
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(store->values.contains("ldg"));
    EXPECT_EQ(store->json("ldg")["f"], OrderedJson::array({kAda}));
    EXPECT_EQ(store->json("ldg." + kAda)["s"][0],
              OrderedJson::array({"e1", clock.epochMs() - 21'000, "hub", 1}));
    EXPECT_EQ(store->json("ldg_relay")["s"].size(), 1u);
    settle(ledger->shutdown());
  }
  auto next = make();
  next->sent(ada, listedEnvelope("e1"), Handed::passed, "lan");
  next->sent(ada, listedEnvelope("e2"), Handed::passed, "lan");
  next->came(ada, listedEnvelope("g1"), "lan");
  settle(next->load());
  auto sent = next->sentTo(kAda);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, "e1");
  EXPECT_EQ(sent[0].carrier, "lan");
  EXPECT_EQ(sent[1].id, "e2");
  EXPECT_EQ(next->gotFrom(kAda).size(), 1u);
  EXPECT_EQ(next->gotFrom(kAda)[0].carrier, "hub");
  EXPECT_EQ(next->sessions().size(), 1u);
  EXPECT_EQ(next->keptSince(kAda), clock.epochMs() - 21'000);
}

TEST_F(LedgerTest, UnreadableStoredDataIsDroppedPieceByPieceAndKeptAside) {
  store->values["ldg"] =
      OrderedJson({{"d", kDevice}, {"f", {kAda, kBo}}, {"k", {{kAda, 5}, {kBo, "x"}}}}).dump();
  store->values["ldg." + kAda] =
      R"({"s":[["e1",)" + std::to_string(clock.epochMs()) +
      R"(,"hub",0],["bad","t","hub",0],["short",1]],"g":[["g1",1.5,"hub",0]],"u":["x",)" +
      std::to_string(clock.epochMs()) + "]}";
  store->values["ldg." + kBo] = "{not json";
  store->values["ldg_relay"] = "[1,2]";
  auto ledger = make();
  settle(ledger->load());
  EXPECT_TRUE(ledger->loaded());
  ASSERT_EQ(ledger->sentTo(kAda).size(), 1u);
  EXPECT_EQ(ledger->sentTo(kAda)[0].id, "e1");
  EXPECT_TRUE(ledger->gotFrom(kAda).empty());
  EXPECT_EQ(ledger->keptSince(kAda), 5);
  EXPECT_FALSE(ledger->keptSince(kBo));
  EXPECT_EQ(store->values.at("ldg." + kBo + ".aside"), "{not json");
  EXPECT_EQ(store->values.at("ldg_relay.aside"), "[1,2]");
  settle(ledger->flush());
  EXPECT_FALSE(store->values.contains("ldg." + kBo));
  EXPECT_EQ(store->json("ldg")["f"], OrderedJson::array({kAda}));
}

TEST_F(LedgerTest, AnotherDevicesLedgerIsNotMergedAndIsBlankedAtTheFirstSave) {
  store->values["ldg"] = OrderedJson({{"d", "other"}, {"f", {kBo}}, {"k", {{kBo, 5}}}}).dump();
  store->values["ldg." + kBo] = R"({"s":[],"g":[["g1",1,"hub",0]]})";
  store->values["ldg_relay"] = R"({"s":[["r9",1,2]],"r":{}})";
  auto ledger = make();
  settle(ledger->load());
  EXPECT_TRUE(ledger->gotFrom(kBo).empty());
  clock.advance(std::chrono::seconds(21));
  EXPECT_FALSE(store->values.contains("ldg." + kBo));
  EXPECT_EQ(store->json("ldg")["d"], kDevice);
  EXPECT_EQ(store->json("ldg_relay")["s"], OrderedJson::array());
}

TEST_F(LedgerTest, APausedLedgerStartsKeepingAnewAtTheNextCreation) {
  store->values["ldg"] =
      OrderedJson({{"d", kDevice}, {"f", OrderedJson::array()}, {"k", {{kAda, 5}}}, {"p", 9}}).dump();
  auto ledger = make();
  settle(ledger->load());
  EXPECT_EQ(ledger->keptSince(kAda), clock.epochMs());
  clock.advance(std::chrono::seconds(21));
  EXPECT_FALSE(store->json("ldg").contains("p"));
  settle(ledger->pause());
  EXPECT_EQ(store->json("ldg")["p"], clock.epochMs());
}

TEST_F(LedgerTest, FormerFriendsAndEmptyBooksLeaveTheStore) {
  auto ledger = make();
  settle(ledger->load());
  ledger->sent(ada, listedEnvelope("e1"), Handed::passed, "hub");
  ledger->sent(bo, listedEnvelope("e2"), Handed::passed, "hub");
  settle(ledger->flush());
  ASSERT_TRUE(store->values.contains("ldg." + kBo));
  friends.erase(kBo);
  clock.advance(std::chrono::milliseconds(8 * kDay));
  ledger->unopened(ada);  // trims Ada's book down to one unopened time
  settle(ledger->flush());
  EXPECT_FALSE(store->values.contains("ldg." + kBo));
  EXPECT_FALSE(store->json("ldg")["k"].contains(kBo));
  EXPECT_TRUE(store->values.contains("ldg." + kAda));
  ledger->unopened(ada);
  clock.advance(std::chrono::milliseconds(8 * kDay));
  ledger->came(ada, listedEnvelope("nope", "msg", false), "hub");
  ledger->sent(ada, listedEnvelope("e3"), Handed::passed, "hub");
  ledger->answered(ada, "e3");
  settle(ledger->flush());
  EXPECT_TRUE(store->values.contains("ldg." + kAda));
}

TEST_F(LedgerTest, AFailedSaveKeepsTheBooksMarkedForTheNextOne) {
  auto ledger = make();
  settle(ledger->load());
  ledger->sent(ada, listedEnvelope("e1"), Handed::passed, "hub");
  store->failWrites = true;
  settle(ledger->flush());
  store->failWrites = false;
  settle(ledger->flush());
  EXPECT_TRUE(store->values.contains("ldg." + kAda));
}

TEST_F(LedgerTest, AWipeDuringASaveStopsBeforeTheIndexAndBlanksTheStore) {
  auto ledger = make();
  settle(ledger->load());
  ledger->sent(ada, listedEnvelope("e1"), Handed::passed, "hub");
  base::Task<void> wiping;
  store->onWrite = [&](const std::string& key) {
    if (key == "ldg." + kAda && !wiping.valid()) wiping = ledger->wipe();
  };
  auto saving = ledger->flush();
  settle(saving);
  settle(wiping);
  EXPECT_TRUE(store->values.empty());
  ledger->sent(ada, listedEnvelope("e2"), Handed::passed, "hub");
  EXPECT_TRUE(ledger->sentTo(kAda).empty());
}

TEST_F(LedgerTest, KeptInNamesTheBooksAndAlwaysTheIndexAndRelayFile) {
  EXPECT_EQ(Ledger::keptIn(""), (std::vector<std::string>{"ldg", "ldg_relay"}));
  EXPECT_EQ(Ledger::keptIn("{broken"), (std::vector<std::string>{"ldg", "ldg_relay"}));
  EXPECT_EQ(Ledger::keptIn(R"({"f":["a",3]})"), (std::vector<std::string>{"ldg.a", "ldg", "ldg_relay"}));
  EXPECT_EQ(Ledger::dayOf(0), "1970-01-01");
}

}  // namespace
}  // namespace net
