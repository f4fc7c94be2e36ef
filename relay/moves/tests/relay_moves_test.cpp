#include "relay/moves/relay_moves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/private_file.h"
#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/test_keys.h"
#include "relay/wire/hub_wire.h"

namespace relay {
namespace {

using testing::TestKey;

base::Json moveJson(const TestKey& from, const TestKey& to, std::int64_t t) {
  const auto signedBytes = wire::moveSignedBytes("", to.id(), to.publicKey(), from.id(), from.publicKey(), t);
  const auto so = from.sign(signedBytes);
  const auto sn = to.sign(wire::moveCountersignedBytes(signedBytes, so));
  return base::Json{{"v", 1},       {"o", from.id()},           {"ok", from.keyBase64()},
                    {"n", to.id()}, {"nk", to.keyBase64()},     {"t", t},
                    {"d", ""},      {"so", base::toBase64(so)}, {"sn", base::toBase64(sn)}};
}

class RelayMovesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-moves-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
  ManualClock clock_;
};

TEST_F(RelayMovesTest, TakeOutcomesFollowTheDayRule) {
  RelayMoves moves(folder_, clock_);
  std::vector<MoveChange> told;
  moves.listen([&](MoveEntry&, MoveChange change) { told.push_back(change); });
  TestKey a, b, c, d;
  const auto first = moveJson(a, b, clock_.now());
  EXPECT_EQ(moves.take(first).second, MoveTake::fresh);
  EXPECT_EQ(moves.take(first).second, MoveTake::repeat);
  EXPECT_EQ(moves.take(moveJson(a, b, clock_.now() + 5)).second, MoveTake::repeat);
  EXPECT_EQ(moves.statementOf(a.id())->at("t"), clock_.now());
  clock_.advance(23 * 3'600'000);
  EXPECT_EQ(moves.take(moveJson(a, c, clock_.now())).second, MoveTake::contested);
  EXPECT_EQ(moves.take(moveJson(a, d, clock_.now())).second, MoveTake::taken);
  EXPECT_EQ(told, (std::vector<MoveChange>{MoveChange::taken, MoveChange::contested}));

  TestKey e, f, g;
  EXPECT_EQ(moves.take(moveJson(e, f, clock_.now())).second, MoveTake::fresh);
  clock_.advance(86'400'000);
  EXPECT_EQ(moves.take(moveJson(e, g, clock_.now())).second, MoveTake::late);
  auto broken = moveJson(g, e, clock_.now());
  broken["so"] = base::toBase64(base::Bytes(64, 1));
  EXPECT_EQ(moves.take(broken).second, MoveTake::bad);
  EXPECT_TRUE(moves.retired(a.id()));
  EXPECT_FALSE(moves.retired(b.id()));
}

TEST_F(RelayMovesTest, SettlesAfterADayUnlessContestedAndFollowsAtMostEightSteps) {
  RelayMoves moves(std::nullopt, clock_);
  std::vector<TestKey> keys(10);
  for (int i = 0; i < 9; ++i)
    ASSERT_EQ(moves.take(moveJson(keys[i], keys[i + 1], clock_.now())).second, MoveTake::fresh);
  clock_.advance(86'399'999);
  EXPECT_TRUE(moves.settle().empty());
  clock_.advance(1);
  EXPECT_EQ(moves.settle().size(), 9u);
  EXPECT_EQ(moves.follow(keys[0].id()), keys[8].id());
  EXPECT_EQ(moves.follow(keys[5].id()), keys[9].id());

  TestKey x, y, z;
  moves.take(moveJson(x, y, clock_.now()));
  moves.take(moveJson(x, z, clock_.now()));
  clock_.advance(2 * 86'400'000);
  EXPECT_TRUE(moves.settle().empty());
  EXPECT_EQ(moves.follow(x.id()), x.id());
}

TEST_F(RelayMovesTest, AFullLedgerRefusesNewMovesAndNeverForgetsARetiredId) {
  TestKey a, b, c, d, e, f, g;
  {
    RelayMoves moves(folder_, clock_, 2);
    EXPECT_EQ(moves.take(moveJson(a, b, clock_.now())).second, MoveTake::fresh);
    EXPECT_EQ(moves.take(moveJson(c, d, clock_.now())).second, MoveTake::fresh);
    EXPECT_EQ(moves.take(moveJson(e, f, clock_.now())).second, MoveTake::full);
    clock_.advance(86'400'000);
    EXPECT_EQ(moves.settle().size(), 2u);
    // Settled moves make no room: the identity behind a leaked old key stays retired.
    EXPECT_EQ(moves.take(moveJson(e, f, clock_.now())).second, MoveTake::full);
    EXPECT_FALSE(moves.merge(base::Json{{"move", moveJson(e, f, clock_.now())}}));
    EXPECT_TRUE(moves.retired(a.id()));
    EXPECT_TRUE(moves.retired(c.id()));
    EXPECT_FALSE(moves.retired(e.id()));
    // Entries already held still take what they may: a repeat is answered, a late rival is late.
    EXPECT_EQ(moves.take(moveJson(a, b, clock_.now())).second, MoveTake::repeat);
    EXPECT_EQ(moves.take(moveJson(a, g, clock_.now())).second, MoveTake::late);
    moves.save();
  }
  // A smaller limit after a restart loads every entry anyway.
  RelayMoves again(folder_, clock_, 1);
  again.load();
  EXPECT_EQ(again.size(), 2u);
  EXPECT_TRUE(again.retired(a.id()));
  EXPECT_TRUE(again.retired(c.id()));
  EXPECT_EQ(again.take(moveJson(e, f, clock_.now())).second, MoveTake::full);
}

TEST_F(RelayMovesTest, SavesPrivatelyAndLoadsEntriesUnderTheirOldId) {
  TestKey a, b;
  {
    RelayMoves moves(folder_, clock_);
    auto [entry, outcome] = moves.take(moveJson(a, b, clock_.now()));
    ASSERT_EQ(outcome, MoveTake::fresh);
    entry->holder = b.id();
    moves.save();
    EXPECT_FALSE(moves.dirty());
  }
  struct stat st {};
  ASSERT_EQ(stat((folder_ / "moves.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Filed under a wrong key: loading files it under its move's old id.
  auto text = base::textOf(*base::readFileBytes(folder_ / "moves.json"));
  const auto at = text.find(a.id(), text.find("\"moves\""));
  text.replace(at, 32, std::string(32, 'f'));
  std::ofstream(folder_ / "moves.json") << text;
  RelayMoves again(folder_, clock_);
  again.load();
  ASSERT_TRUE(again.retired(a.id()));
  EXPECT_EQ(again.of(a.id())->holder, b.id());
  EXPECT_FALSE(again.of(a.id())->toJson(false).contains("holder"));

  std::ofstream(folder_ / "moves.json", std::ios::trunc) << R"({"v":1,"moves":[]})";
  ::testing::internal::CaptureStderr();
  RelayMoves broken(folder_, clock_);
  broken.load();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("moves.json could not be read"), std::string::npos);
  EXPECT_EQ(broken.size(), 0u);
}

}  // namespace
}  // namespace relay

namespace relay {
namespace {

TEST_F(RelayMovesTest, MergeTakesTheGoodStatementsOfAnEntryFromARelay) {
  RelayMoves moves(std::nullopt, clock_);
  TestKey a, b, c;
  auto bad = moveJson(a, b, clock_.now());
  bad["so"] = base::toBase64(base::Bytes(64, 1));
  const base::Json entry = {{"move", bad}, {"contest", moveJson(a, c, clock_.now())}, {"holder", "x"}};
  EXPECT_TRUE(moves.merge(entry));
  ASSERT_TRUE(moves.of(a.id()));
  EXPECT_EQ(moves.of(a.id())->move.newId(), c.id());
  EXPECT_FALSE(moves.merge(entry));
  EXPECT_EQ(moves.since().size(), 1u);
  clock_.advance(2'678'400'001);
  EXPECT_TRUE(moves.since().empty());
}

}  // namespace
}  // namespace relay
