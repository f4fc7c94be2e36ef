#include "app/settings/account/start_over_model.h"

#include <gtest/gtest.h>

#include <set>

namespace settings {
namespace {

TEST(StartOverModel, TheRowLineFollowsTheProgress) {
  struct Case {
    bool done;
    std::optional<std::string> relay;
    int told;
    std::optional<int> of;
    std::string line;
  };
  const Case cases[] = {
      {false, std::nullopt, 0, std::nullopt, "Waiting for the relay server"},
      {false, "ok", 0, std::nullopt, "Friends told: 0 of \u2026"},
      {false, "contested", 2, 5, "Friends told: 2 of 5"},
      {true, "ok", 5, 5, "Anyone with your old keys can't use your account any more."},
      {true, "beaten", 5, 5, "Ask your friends to check in person which keys are yours."},
  };
  for (const auto& c : cases) {
    net::RecoveryProgress progress;
    progress.done = c.done;
    progress.relay = c.relay;
    progress.friendsTold = c.told;
    progress.friendsOf = c.of;
    EXPECT_EQ(startOverLine(progress), c.line);
  }
}

TEST(StartOverModel, ThreeDistinctPlacesInOrder) {
  std::minstd_rand random(7);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const auto asked = askedPlaces(random);
    EXPECT_TRUE(asked[0] < asked[1] && asked[1] < asked[2]);
    EXPECT_GE(asked[0], 0);
    EXPECT_LE(asked[2], 11);
    seen.insert(asked.begin(), asked.end());
  }
  EXPECT_EQ(seen.size(), 12u);
}

TEST(StartOverModel, TypedWordsAreTrimmedAndLowered) {
  const net::Words words{"alpha", "apple", "charlie", "delta",  "echo", "foxtrot",
                         "golf",  "hotel", "india",   "juliet", "kilo", "lima"};
  EXPECT_TRUE(wordsChecked({1, 4, 11}, {" Apple ", "ECHO", "lima\t"}, words));
  EXPECT_FALSE(wordsChecked({1, 4, 11}, {"apple", "echo", "kilo"}, words));
  EXPECT_FALSE(wordsChecked({1, 4, 11}, {"", "echo", "lima"}, words));
}

TEST(StartOverModel, PasswordLengthIsJudgedBeforeTheRepetition) {
  const std::string ten = "0123456789";
  EXPECT_EQ(startOverPasswordProblem(ten, ten), std::nullopt);
  EXPECT_EQ(startOverPasswordProblem("012345678", "different").value_or(""),
            "A password is at least {n} characters.");
  EXPECT_EQ(startOverPasswordProblem(ten, "0123456780").value_or(""), "The two passwords are not the same.");
  // Ten characters of two bytes each are ten characters.
  const std::string accented = "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
  EXPECT_EQ(startOverPasswordProblem(accented, accented), std::nullopt);
}

TEST(StartOverModel, ProgressRowsCountWhatIsKnown) {
  net::RecoveryProgress progress;
  progress.relay = "ok";
  auto rows = startOverRows(progress);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2].title, "Friends told: 0 of \u2026");
  EXPECT_FALSE(rows[2].done);
  EXPECT_TRUE(rows[1].done);
  progress.friendsTold = 3;
  progress.friendsOf = 3;
  progress.filesOf = 4;
  rows = startOverRows(progress);
  EXPECT_EQ(rows[2].title, "Friends told: 3 of 3");
  EXPECT_TRUE(rows[2].done);
  EXPECT_EQ(rows[5].title, "Files copied: 0 of 4");
}

}  // namespace
}  // namespace settings
