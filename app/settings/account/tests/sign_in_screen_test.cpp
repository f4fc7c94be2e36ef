#include "app/settings/account/sign_in_screen.h"

#include <gtest/gtest.h>

#include "app/settings/account/sign_in_model.h"
#include "app/settings/account/tests/account_screen_fixture.h"
#include "engine/ui/text_components.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::AccountScreenFixture;
using vendrel::make;

constexpr const char* kTwelve =
    "Abandon, abandon ability able about above absent absorb abstract absurd abuse access";

class SignInScreenTest : public AccountScreenFixture {
 protected:
  SignInScreenTest() : AccountScreenFixture({720, 1000}) {
    account->relay = defaultHubAddress();
    fromEnd = true;
  }

  void show(const std::string& username = {}) {
    open(make<SignInScreen>(account, username));
    settle();
  }
  void signIn() {
    h.tap(h.byKey("sign-in"));
    settle();
  }
};

TEST_F(SignInScreenTest, ATidiedUsernameAndACodeWhenTheRelayAsksForOne) {
  account->needsCode = true;
  show();
  EXPECT_FALSE(h.byKey("sign-in-relay").found());
  h.writePng(ZELKO_BINARY_DIR "/account_sign_in.png");
  typeInto(0, "x");
  signIn();
  EXPECT_TRUE(h.byText("That isn't a username.").found());
  replaceIn(0, "@Ada ");
  signIn();
  EXPECT_TRUE(h.byText("Type your password.").found());
  typeInto(1, "my password");
  signIn();
  ASSERT_EQ(account->calls.size(), 1u);
  EXPECT_EQ(account->calls[0], "password ada my password - -");
  EXPECT_TRUE(h.byText("Text me a code").found());
  EXPECT_FALSE(h.byText("Type your password.").found());
  signIn();  // no action until a code was texted
  EXPECT_EQ(account->calls.size(), 1u);
  typeInto(2, "+1 555 010 0199");
  h.tap(h.byKey("text-code"));
  settle();
  EXPECT_EQ(account->calls.back(), "text ada +1 555 010 0199");
  EXPECT_TRUE(h.byText("Text me another code").found());
  typeInto(3, " 123456 ");
  signIn();
  EXPECT_EQ(account->calls[2], "password ada my password 123456 +1 555 010 0199");
  EXPECT_EQ(account->calls.back(), "finish " + settings::testing::placeholderDraft().address + " -");
  EXPECT_TRUE(h.byText("Start again").found());  // the app could not restart itself
}

TEST_F(SignInScreenTest, WordsAreCheckedAndAMissingBackupAsksForANewPassword) {
  account->relay = "wss://relay.example.org:8443/hub";
  account->backupFound = false;
  show();
  EXPECT_TRUE(h.byKey("sign-in-relay").found());
  h.tap(h.byText("Recovery words"));
  settle();
  typeInto(0, std::string(kTwelve) + " accident");
  signIn();
  EXPECT_TRUE(h.byText("That is 13 words. There are 12.").found());
  EXPECT_TRUE(account->calls.empty());
  h.writePng(ZELKO_BINARY_DIR "/account_sign_in_words.png");
  h.tap(h.byText("Username"));
  settle();
  EXPECT_FALSE(h.byText("That is 13 words. There are 12.").found());
  h.tap(h.byText("Recovery words"));
  settle();
  replaceIn(0, kTwelve);
  signIn();
  ASSERT_EQ(account->calls.size(), 1u);
  EXPECT_EQ(account->calls[0], "words 12");
  EXPECT_TRUE(h.byText("CHOOSE A PASSWORD").found());
  EXPECT_FALSE(h.byText("Recovery words").found());
  typeInto(0, "too short");
  signIn();
  EXPECT_TRUE(h.byText("A password is at least 10 characters.").found());
  typeInto(0, " and now long");
  signIn();
  EXPECT_EQ(account->calls.back(),
            "finish " + settings::testing::placeholderDraft().address + " too short and now long");
}

TEST_F(SignInScreenTest, OnAPairedComputerDecliningTheWarningChangesNothing) {
  account->pairedHere = true;
  account->changesIdentity = true;
  show("ada");
  typeInto(1, "my password");
  signIn();
  EXPECT_TRUE(h.byText("Sign in anyway").found());
  h.key(ui::keys::escape);
  settle();
  EXPECT_FALSE(h.byText("Sign in anyway").found());
  EXPECT_EQ(account->calls.size(), 1u);
  EXPECT_TRUE(h.byText("Sign in").found());
}

}  // namespace
}  // namespace settings
