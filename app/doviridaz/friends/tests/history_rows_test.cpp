#include "app/doviridaz/friends/history_rows.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

PastConversation conversation(const std::string& address, int rows, std::int64_t firstKept,
                              std::size_t length = 10, std::int64_t step = 1) {
  PastConversation c;
  c.address = address;
  for (int i = 0; i < rows; ++i) {
    PastRow row;
    row.at = 1000 + i;
    row.kept = firstKept + i * step;
    row.out = i % 2 == 0;
    row.text = std::string(length, 'x');
    row.id = "m" + address + std::to_string(i);
    c.rows.push_back(row);
  }
  return c;
}

TEST(HistoryRows, ARoundTakesTheNewestRowsWithinItsLimitsAndNeverMixesFriendsInAPart) {
  const base::OrderedJson base{{"n", "nonce"}, {"d", "dev"}, {"k", 0}};
  const auto small = history::roundOf({conversation("@ann", 5, 100), conversation("@bob", 3, 200)},
                                      std::map<std::string, std::int64_t>{{"@ann", 7}}, base);
  EXPECT_FALSE(small.more);
  ASSERT_EQ(small.parts.size(), 2u);
  EXPECT_EQ(small.parts[0]["a"], "@bob");  // the newest rows come first
  EXPECT_EQ(small.parts[0]["ra"], 0);
  EXPECT_EQ(small.parts[1]["ra"], 7);
  EXPECT_EQ(small.parts[1]["n"], "nonce");
  EXPECT_EQ(small.parts[1]["r"][0],
            (base::OrderedJson{std::string(10, 'x'), 1000, 1, "m@ann0"}));  // oldest first

  // 4000 rows: one round takes 3600, at most 300 of one friend per part, and says where the next begins.
  const auto big = history::roundOf({conversation("@ann", 4000, 1)}, std::nullopt, base);
  EXPECT_TRUE(big.more);
  EXPECT_EQ(big.parts.size(), 12u);
  for (const auto& part : big.parts) {
    EXPECT_LE(part["r"].size(), history::rowsPerPart);
    EXPECT_FALSE(part.contains("ra"));
  }
  EXPECT_EQ(big.bound, 4000 - 3600 + 1);

  // Large rows: the round stops at its byte budget.
  const auto heavy = history::roundOf({conversation("@ann", 100, 1, 20'000)}, std::nullopt, base);
  EXPECT_TRUE(heavy.more);
  std::size_t bytes = 0;
  for (const auto& part : heavy.parts)
    for (const auto& row : part["r"])
      bytes += row.dump().size() + 1;
  EXPECT_LE(bytes, history::roundBytes);
}

TEST(HistoryRows, RowsKeptAtOneTimeNeverStraddleTwoRounds) {
  // 3590 rows kept at distinct times, then 20 kept at one time: the 20 go to the next round together.
  PastConversation c = conversation("@ann", 3590, 100);
  PastConversation same = conversation("@ann", 20, 50, 10, 0);
  for (auto& row : same.rows)
    row.id = "s" + std::to_string(row.at) + std::to_string(&row - same.rows.data());
  std::vector<PastConversation> held = {c, same};
  const auto round = history::roundOf(held, std::nullopt, base::OrderedJson::object());
  ASSERT_TRUE(round.more);
  std::size_t taken = 0;
  for (const auto& part : round.parts)
    taken += part["r"].size();
  EXPECT_EQ(taken, 3590u);
  EXPECT_EQ(round.bound, 100);
}

TEST(HistoryRows, AnOversizedMessageIsCutWithTheMarkerAndRowsReadBackSkipBadShapes) {
  PastRow row;
  row.at = 5;
  row.text = std::string(50'000, 'y');
  const auto wire = history::rowFitting(row);
  EXPECT_LT(wire.dump().size(), history::partBytes);
  EXPECT_TRUE(wire[0].get<std::string>().ends_with(history::cutMarker));
  EXPECT_EQ(wire.size(), 3u);  // no id

  const auto list =
      base::Json::parse(R"([["a",1,1,"i1"],["",2,0],["b","x",0],["c",3],"d",["e",4,0,""],["f",5,0]])");
  const auto rows = history::rowsIn(list, 6);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "i1");
  EXPECT_TRUE(rows[0].out);
  EXPECT_FALSE(rows[1].id);
  EXPECT_EQ(history::rowsOf(rows), base::Json::parse(R"([["a",1,1,"i1"],["e",4,0]])"));

  const auto held =
      history::heldIn(base::Json::parse(R"([{"a":"@ann","r":[["x",10,1,"i",20],["y",11,0]]},{"r":[]}])"));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].rows[0].kept, 20);
  EXPECT_EQ(held[0].rows[1].kept, 11);
}

}  // namespace
}  // namespace doviridaz
