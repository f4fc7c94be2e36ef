#include "app/settings/account/password_screens.h"

#include <gtest/gtest.h>

#include "app/settings/account/tests/account_screen_fixture.h"
#include "engine/ui/text_components.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::AccountScreenFixture;
using vendrel::make;

TEST(NewPasswordProblem, LengthAsStoredThenSameness) {
  EXPECT_EQ(newPasswordProblem("123456789", "123456789").value_or(""),
            "A password is at least 10 characters.");
  EXPECT_EQ(newPasswordProblem("1234567890", "1234567891").value_or(""),
            "The two new passwords are not the same.");
  EXPECT_FALSE(newPasswordProblem("          ", "          "));
}

class PasswordScreensTest : public AccountScreenFixture {
 protected:
  PasswordScreensTest() : AccountScreenFixture({720, 900}) {}
  void show(ui::Child screen) {
    open(std::move(screen));
    settle();
  }
};

TEST_F(PasswordScreensTest, WordsOpenWithThePasswordAndAWrongOneKeepsWhatWasTyped) {
  state.setFlag("words_later", true);
  account->failure = "That password isn't right.";
  show(make<ShowWordsScreen>(account));
  h.writePng(ZELKO_BINARY_DIR "/account_words_password.png");
  typeInto(0, "not my password");
  h.tap(h.byText("Show my words"));
  settle();
  EXPECT_TRUE(h.byText("That password isn't right.").found());
  EXPECT_EQ(account->passwords.back(), "not my password");
  account->failure.reset();
  h.key(ui::keys::enter);
  settle();
  EXPECT_EQ(account->passwords.size(), 2u);
  EXPECT_EQ(account->passwords.back(), "not my password");
  EXPECT_TRUE(h.byText("YOUR RECOVERY WORDS").found());
  EXPECT_TRUE(h.byText("lima").found());
  EXPECT_FALSE(h.byText("Show my words").found());
  EXPECT_EQ(state.choice("words_later", ""), "off");
  h.writePng(ZELKO_BINARY_DIR "/account_words_shown.png");
}

TEST_F(PasswordScreensTest, AnAutomaticPasswordShowsTheWordsAtOnce) {
  account->automatic = true;
  state.setFlag("words_later", true);
  show(make<ShowWordsScreen>(account));
  EXPECT_TRUE(h.byText("alpha").found());
  EXPECT_TRUE(account->passwords.empty());
  EXPECT_EQ(state.choice("words_later", ""), "off");
}

TEST_F(PasswordScreensTest, ChangingChecksTheNewPasswordThenSealsAndCloses) {
  show(make<ChangePasswordScreen>(account));
  EXPECT_TRUE(h.byText("YOUR PASSWORD NOW").found());
  EXPECT_EQ(h.byType<vendrel::VendrelInput>().size(), 3u);
  typeInto(0, "old one");
  typeInto(1, "123456789");
  typeInto(2, "123456789");
  h.tap(h.byKey("change-password"));
  settle();
  EXPECT_TRUE(h.byText("A password is at least 10 characters.").found());
  EXPECT_TRUE(account->passwords.empty());
  typeInto(1, "0");
  h.tap(h.byKey("change-password"));
  settle();
  EXPECT_TRUE(h.byText("The two new passwords are not the same.").found());
  h.writePng(ZELKO_BINARY_DIR "/account_password_change.png");
  typeInto(2, "0");
  h.tap(h.byKey("change-password"));
  settle();
  ASSERT_EQ(account->passwords.size(), 1u);
  EXPECT_EQ(account->passwords[0], "old one|1234567890");
  EXPECT_TRUE(h.byText("Password changed").found());
  EXPECT_FALSE(h.byKey("change-password").found());
}

TEST_F(PasswordScreensTest, AFirstPasswordHasNoPresentFieldAndShowsTheAccountsRefusal) {
  account->automatic = true;
  account->failure = "That backup is not this account's.";
  show(make<ChangePasswordScreen>(account));
  EXPECT_FALSE(h.byText("YOUR PASSWORD NOW").found());
  EXPECT_TRUE(h.byText("Set password").found());
  typeInto(0, "a good long one");
  typeInto(1, "a good long one");
  h.tap(h.byKey("change-password"));
  settle();
  EXPECT_TRUE(h.byText("That backup is not this account's.").found());
  EXPECT_TRUE(h.byKey("change-password").found());
  h.writePng(ZELKO_BINARY_DIR "/account_password_first.png");
}

}  // namespace
}  // namespace settings
