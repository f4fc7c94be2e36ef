#include "app/settings/account/create_account_screen.h"

#include <gtest/gtest.h>

#include "app/net/account/account_error.h"
#include "app/settings/account/account_views.h"
#include "app/settings/account/tests/account_screen_fixture.h"
#include "engine/ui/text_components.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using vendrel::make;

using settings::testing::AccountScreenFixture;
using settings::testing::placeholderDraft;

class CreateAccountScreenTest : public AccountScreenFixture {
 protected:
  CreateAccountScreenTest() : AccountScreenFixture({720, 1100}) {}

  void show(CreateStep start = CreateStep::password, std::optional<net::AccountDraft> draft = std::nullopt,
            bool later = false) {
    auto screen = make<CreateAccountScreen>(account, start, draft, later);
    screen->seed = [] { return 7u; };
    open(screen);
    h.settle();
  }
  std::string header() {
    auto found = h.byKey("account-header");
    if (!found.found()) return "";
    return static_cast<const ui::Text&>(found.first().component()).text;
  }
  // Taps the chip showing the word that has not been used yet.
  void tapWord(const std::string& word) {
    CreateAccountModel order(CreateStep::confirm, placeholderDraft(), false, [] { return 7u; });
    const auto& shuffled = order.shuffled();
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
      if (shuffled[i] != word) continue;
      h.tap(h.byKey("chip-" + std::to_string(i)));
      h.settle();
      return;
    }
    FAIL() << word;
  }
};

TEST_F(CreateAccountScreenTest, MakesTheAccountThroughTheFiveSteps) {
  show();
  EXPECT_TRUE(h.byText("Create an account").found());
  EXPECT_EQ(header(), "At least 10 characters.");
  h.writePng(ZELKO_BINARY_DIR "/account_create_password.png");
  h.tap(h.byText("Next"));
  h.settle();
  EXPECT_EQ(header(), "A password is at least 10 characters.");
  typeInto(0, "battery staple horse");
  typeInto(1, "battery staple horse");
  h.key(ui::keys::enter);
  h.settle();
  EXPECT_TRUE(h.byText("Your recovery words").found());
  EXPECT_TRUE(h.byText("lima").found());
  h.writePng(ZELKO_BINARY_DIR "/account_create_words.png");
  h.tap(h.byKey("words-written"));
  h.settle();
  EXPECT_EQ(header(), "0 of 12");
  tapWord("alpha");
  tapWord("charlie");
  EXPECT_EQ(header(), "Word 2 isn't charlie. Start again from there.");
  h.tap(h.byKey("create-account"));  // no action before all twelve are right
  h.settle();
  EXPECT_TRUE(account->created.empty());
  for (const char* word :
       {"bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india", "juliet", "kilo", "lima"})
    tapWord(word);
  EXPECT_EQ(header(), "12 of 12");
  h.writePng(ZELKO_BINARY_DIR "/account_create_confirm.png");
  h.tap(h.byKey("create-account"));
  settle();
  ASSERT_EQ(account->passwords.size(), 1u);
  EXPECT_EQ(account->passwords[0], "battery staple horse");
  EXPECT_EQ(account->drafts, 1);
  EXPECT_TRUE(h.byText("YOUR ACCOUNT IS READY").found());
  EXPECT_TRUE(h.byText("5290840009 8527886E0F\n7030069857 D2E4169EE7").found());
  h.writePng(ZELKO_BINARY_DIR "/account_create_done.png");
  EXPECT_FALSE(h.host().clipboard);
  h.tap(h.byText("Copy address"));
  h.settle();
  EXPECT_EQ(h.host().clipboard.value_or(""), placeholderDraft().address);
  EXPECT_TRUE(h.byText("Address copied").found());
  h.tap(h.byText("Start Corvel as your account"));
  settle();
  EXPECT_EQ(account->restarts, 1);
  EXPECT_TRUE(h.byText("Start again").found());
}

TEST_F(CreateAccountScreenTest, AFailureGoesBackToTheCheckWithItsSentenceAndTypingIsOffered) {
  account->failure = "The relay server can't be reached right now.";
  show(CreateStep::confirm, placeholderDraft());
  EXPECT_EQ(account->drafts, 0);
  h.tap(h.byKey("flip-check"));
  h.settle();
  EXPECT_TRUE(h.byText("TYPE THREE OF THEM").found());
  EXPECT_EQ(h.byType<vendrel::VendrelInput>().size(), 3u);
  h.writePng(ZELKO_BINARY_DIR "/account_create_typed.png");
  h.tap(h.byKey("skip-word-check"));
  settle();
  ASSERT_EQ(account->created.size(), 1u);
  EXPECT_TRUE(h.byText("Check your words").found());
  EXPECT_EQ(header(), "The relay server can't be reached right now.");
}

TEST_F(CreateAccountScreenTest, WordsLaterRecordsTheAnswerAndCloses) {
  show(CreateStep::words, placeholderDraft(), true);
  EXPECT_TRUE(h.byText("Skip, do this later").found());
  h.tap(h.byKey("words-later"));
  settle();
  EXPECT_EQ(state.choice("words_later", ""), "on");
  EXPECT_FALSE(h.byText("Your recovery words").found());
  show(CreateStep::words, placeholderDraft(), true);
  h.tap(h.byKey("words-written"));
  settle();
  EXPECT_EQ(state.choice("words_later", ""), "off");
  EXPECT_FALSE(h.byText("Your recovery words").found());
  EXPECT_TRUE(account->created.empty());
}

}  // namespace
}  // namespace settings
