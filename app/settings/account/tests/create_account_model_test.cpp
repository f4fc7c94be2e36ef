#include "app/settings/account/create_account_model.h"

#include <gtest/gtest.h>

#include "app/settings/account/account_text.h"

namespace settings {
namespace {

// Placeholder words: never a real draft's.
net::AccountDraft sampleDraft() {
  return {{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet",
           "kilo", "alpha"},
          "0x52908400098527886E0F7030069857D2E4169EE7"};
}

CreateAccountModel model(bool later = false) {
  return CreateAccountModel(later ? CreateStep::words : CreateStep::password, sampleDraft(), later,
                            [] { return 7u; });
}

// The index in the shuffled list of the first unused chip showing the word.
int chipOf(CreateAccountModel& m, const std::string& word) {
  const auto& order = m.shuffled();
  for (int i = 0; i < static_cast<int>(order.size()); ++i)
    if (order[static_cast<std::size_t>(i)] == word && !m.used(i)) return i;
  return -1;
}

TEST(CreateAccountModel, PasswordsAreCheckedForLengthAsStoredThenForSameness) {
  struct Case {
    std::string password, again, problem;
    bool moves;
  } cases[] = {
      {"short", "short", "A password is at least 10 characters.", false},
      {"         x", "         y", "The two passwords are not the same.", false},
      {"long enough", "long enough ", "The two passwords are not the same.", false},
      {"          ", "          ", "", true},
  };
  for (const auto& c : cases) {
    auto m = model();
    EXPECT_EQ(m.header(), "At least 10 characters.");
    EXPECT_EQ(m.toWords(c.password, c.again), c.moves) << c.password;
    EXPECT_EQ(m.step(), c.moves ? CreateStep::words : CreateStep::password);
    EXPECT_EQ(m.problem().value_or(""), c.problem);
  }
}

TEST(CreateAccountModel, AWrongTapUndoesOnlyItselfAndTwinWordsServeEitherPlace) {
  auto m = model();
  ASSERT_TRUE(m.toWords("0123456789", "0123456789"));
  EXPECT_EQ(m.written(), CreateOutcome::stay);
  EXPECT_EQ(m.step(), CreateStep::confirm);
  EXPECT_EQ(m.header(), "0 of 12");
  m.tap(chipOf(m, "alpha"));
  m.tap(chipOf(m, "bravo"));
  m.tap(chipOf(m, "delta"));
  EXPECT_EQ(m.problem().value_or(""), "Word 3 isn't delta. Start again from there.");
  EXPECT_EQ(m.tapped().size(), 2u);
  EXPECT_EQ(m.tappedWords()[1], "bravo");
  EXPECT_EQ(m.tappedWords()[2], "");
  EXPECT_EQ(m.make(), CreateOutcome::stay);
  EXPECT_EQ(m.problem().value_or(""), "Tap all twelve in order.");
  for (const char* word : {"charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet", "kilo"})
    m.tap(chipOf(m, word));
  EXPECT_FALSE(m.confirmed());
  m.tap(chipOf(m, "alpha"));  // the other "alpha" chip
  EXPECT_TRUE(m.confirmed());
  EXPECT_EQ(m.header(), "12 of 12");
  EXPECT_EQ(m.make(), CreateOutcome::work);
  EXPECT_EQ(m.step(), CreateStep::working);
  m.failed(std::nullopt);
  EXPECT_EQ(m.step(), CreateStep::confirm);
  EXPECT_EQ(m.header(), "The account could not be made just now. Try again.");
  EXPECT_EQ(m.make(), CreateOutcome::work);
  m.created(true);
  EXPECT_EQ(m.step(), CreateStep::done);
  EXPECT_TRUE(m.fresh());
}

TEST(CreateAccountModel, TypingThreeIsTrimmedAndCaseBlindAndKeepsTheTaps) {
  auto m = model();
  m.toWords("0123456789", "0123456789");
  m.written();
  m.tap(chipOf(m, "alpha"));
  m.tap(chipOf(m, "kilo"));
  m.flipTyped();
  EXPECT_TRUE(m.typed());
  EXPECT_FALSE(m.problem());
  const auto asked = m.asked();
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  EXPECT_NE(asked[0], asked[1]);
  EXPECT_NE(asked[1], asked[2]);
  for (std::size_t i = 0; i < 3; ++i)
    m.three[i] = "  " + sampleDraft().words[asked[i]] + " ";
  m.three[2][2] = static_cast<char>(std::toupper(m.three[2][2]));
  EXPECT_TRUE(m.confirmed());
  m.three[0] = "zulu";
  EXPECT_EQ(m.make(), CreateOutcome::stay);
  EXPECT_EQ(m.header(), "Those aren't the words in those places. Look at what you wrote down.");
  m.flipTyped();
  EXPECT_EQ(m.tapped().size(), 1u);
  EXPECT_EQ(m.skipCheck(), CreateOutcome::work);
  m.failed("The relay server can't be reached right now.");
  EXPECT_EQ(m.step(), CreateStep::confirm);
  EXPECT_EQ(m.header(), "The relay server can't be reached right now.");
}

TEST(CreateAccountModel, WordsLaterOnlyCloses) {
  auto m = model(true);
  EXPECT_EQ(m.step(), CreateStep::words);
  EXPECT_EQ(m.written(), CreateOutcome::close);
  EXPECT_EQ(m.skipCheck(), CreateOutcome::close);
  EXPECT_EQ(m.step(), CreateStep::words);
}

TEST(AccountText, ShortAddressAndAddressLines) {
  EXPECT_EQ(shortAddress("0123456789abc"), "0123456789abc");
  EXPECT_EQ(shortAddress("0123456789abcd"), "012345\u2026abcd");
  EXPECT_EQ(
      shortAddress("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
      "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u2026\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(addressLines("0x52908400098527886E0F7030069857D2E4169EE7"),
            "5290840009 8527886E0F\n7030069857 D2E4169EE7");
  EXPECT_EQ(addressLines("0x123456789012"), "1234567890 12");
}

}  // namespace
}  // namespace settings
