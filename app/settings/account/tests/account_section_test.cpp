#include "app/settings/account/account_section.h"

#include <gtest/gtest.h>

#include "app/settings/account/account_views.h"
#include "app/settings/account/devices_model.h"
#include "app/settings/account/sign_in_screen.h"
#include "app/settings/account/tests/account_screen_fixture.h"
#include "base/clock.h"
#include "engine/ui/semantics.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::AccountScreenFixture;
using settings::testing::placeholderDraft;
using vendrel::make;

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

class AccountSectionTest : public AccountScreenFixture {
 protected:
  AccountSectionTest() : AccountScreenFixture({720, 1100}) {}
  void show(bool dark = false) {
    auto account = this->account;
    openHome(std::make_shared<ui::PageRoute>([account](ui::BuildContext&) -> ui::Child {
               return make<AccountPage>("Me", ui::Children{accountSection(account)});
             }),
             dark);
    settle();
  }
  void signedIn() { account->known.address = placeholderDraft().address; }
  static std::int64_t now() { return base::Clock::current().epochMs(); }
};

TEST_F(AccountSectionTest, AnAdoptedComputerWithoutAccountPointsAtThePhonesAccount) {
  struct Case {
    std::string username, first, last;
  };
  const Case cases[] = {
      {"", "The account your phone is in, 0x5290\u20269EE7", "Sign in to your Corvel account"},
      {"ada", "@ada, the account your phone is in", "Sign in to another account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    account->known = {};
    account->known.paired = true;
    account->known.phoneAddress = placeholderDraft().address;
    account->known.phoneUsername = c.username;
    show();
    EXPECT_TRUE(h.byText(c.first).found());
    EXPECT_TRUE(h.byText(c.last).found());
    EXPECT_TRUE(h.byText("Keeps who you are now, the same you as your phone").found());
    if (c.username.empty()) h.writePng(ZELKO_BINARY_DIR "/account_section_adopted.png");
    h.tap(h.byKey("account-phone"));
    settle();
    // The sign-in screen opens, with the phone's username filled in when there is one.
    auto screen = h.byType<SignInScreen>();
    ASSERT_TRUE(screen.found());
    EXPECT_EQ(dynamic_cast<const SignInScreen&>(screen.first().component()).username, c.username);
    h.byKey("nav").state<ui::NavigatorState>().pop();
    settle();
  }
}

TEST_F(AccountSectionTest, SignedOutElsewhereSaysSoAboveTheOffers) {
  account->known.signedOutElsewhere = true;
  show();
  EXPECT_TRUE(h.byText("This device was signed out of your account from another device.").found());
  EXPECT_TRUE(h.byText("Sign in to an account").found());
  EXPECT_TRUE(h.byText("A password and 12 recovery words").found());
}

TEST_F(AccountSectionTest, ChangesOfTheAccountShowAtOnce) {
  show();
  EXPECT_TRUE(h.byText("Create an account").found());
  signedIn();
  account->known.notOnRelay = true;
  account->tell();
  settle();
  EXPECT_FALSE(h.byText("Create an account").found());
  EXPECT_TRUE(h.byKey("account-list-again").found());
  account->known.notOnRelay = false;
  account->tell();
  settle();
  EXPECT_FALSE(h.byKey("account-list-again").found());
  EXPECT_TRUE(h.byText("Change password").found());
}

TEST_F(AccountSectionTest, AKeyMoveCanBeDisownedForADay) {
  signedIn();
  struct Case {
    std::int64_t age;
    bool tappable;
  };
  for (const Case c : {Case{23 * kHourMs, true}, Case{kDayMs, false}, Case{30 * kDayMs, false}}) {
    SCOPED_TRACE(c.age);
    account->calls.clear();
    account->moved = now() - c.age;
    show();
    ASSERT_TRUE(h.byKey("account-moved").found());
    EXPECT_TRUE(h.byText(movedDetail(*account->moved, now())).found());
    h.tap(h.byKey("account-moved"));
    settle();
    EXPECT_EQ(h.byText("This wasn't me").found(), c.tappable);
    if (!c.tappable) continue;
    h.tap(h.byText("This wasn't me"));
    settle();
    EXPECT_EQ(account->calls, std::vector<std::string>{"wasn't me"});
    EXPECT_TRUE(h.byText("Said. Your friends will be asked to check with you in person.").found());
  }
  EXPECT_EQ(movedDetail(now() - 23 * kHourMs, now()).rfind("It moved from another device, ", 0), 0u);
}

TEST_F(AccountSectionTest, ARefusedDisowningShowsTheRelaysSentence) {
  signedIn();
  account->moved = now() - kHourMs;
  account->failure = "The relay server did not answer.";
  show();
  h.tap(h.byKey("account-moved"));
  settle();
  h.tap(h.byText("This wasn't me"));
  settle();
  EXPECT_TRUE(h.byText("The relay server did not answer.").found());
}

TEST_F(AccountSectionTest, TheStrangerRowNamesTheOneFirstHeardEarliest) {
  signedIn();
  show();
  EXPECT_FALSE(h.byKey("account-strangers").found());  // no watch running
  const std::int64_t t = now();
  const std::int64_t heard[] = {t - 3 * kDayMs, t - 10 * kDayMs, t - 5 * kDayMs};
  std::string stored = "{";
  for (int i = 0; i < 3; ++i) {
    if (i) stored += ",";
    stored += "\"" + std::string(31, 'a') + std::to_string(i) + "\":{\"f\":" + std::to_string(heard[i]) +
              ",\"l\":" + std::to_string(t) + ",\"m0\":1,\"m\":2,\"w\":" + std::to_string(t) + "}";
  }
  account->strangerStore.set("acct_strangers", stored + "}");
  auto& strangers = account->watchStrangers();
  ASSERT_EQ(strangers.warned().size(), 3u);
  account->tell();
  settle();
  ASSERT_TRUE(h.byKey("account-strangers").found());
  EXPECT_TRUE(h.byText(strangerHint(heard[1], t)).found());
  EXPECT_LT(h.byKey("account-strangers").rect().top, h.byKey("account-devices").rect().top);
  h.writePng(ZELKO_BINARY_DIR "/account_section_warned.png");
  strangers.mine(std::string(31, 'a') + "1");
  settle();
  EXPECT_TRUE(h.byText(strangerHint(heard[2], t)).found());
}

TEST_F(AccountSectionTest, TheSignOutSheetFitsTheDevice) {
  signedIn();
  struct Case {
    bool standalone, paired, relayOn;
    std::string ending;
    bool deleteOffered;
  };
  const Case cases[] = {
      {true, false, true, "unless you delete everything here.", true},
      {true, false, false, "deletes its call recordings.", true},
      {false, false, true, "Its folder (its key, where its people said they live) stays.", false},
      {false, true, true, "come back when you sign in again.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending);
    account->alone = c.standalone;
    account->known.paired = account->pairedHere = c.paired;
    account->hostsRelay = c.relayOn;
    show();
    h.tap(h.byKey("account-sign-out"));
    settle();
    const std::string title = signOutTitle(c.standalone, c.paired, c.relayOn);
    EXPECT_TRUE(title.ends_with(c.ending));
    EXPECT_TRUE(h.byText(title).found());
    EXPECT_EQ(h.byText("Sign out and delete everything here").found(), c.deleteOffered);
    // A screen reader stays inside the sheet while it is open.
    EXPECT_TRUE(h.root().semantics().findByLabel("Sign out"));
    EXPECT_FALSE(h.root().semantics().findByLabel("Signed in on these devices"));
    h.key(ui::keys::escape);
    settle();
    EXPECT_FALSE(h.byText(title).found());
    EXPECT_TRUE(h.root().semantics().findByLabel("Signed in on these devices"));
  }
  EXPECT_TRUE(account->calls.empty());
}

TEST_F(AccountSectionTest, SigningOutThatCannotRestartAsksForARestart) {
  signedIn();
  account->alone = true;
  show();
  h.tap(h.byKey("account-sign-out"));
  settle();
  h.writePng(ZELKO_BINARY_DIR "/account_sign_out_sheet.png");
  h.tap(h.byText("Sign out and delete everything here"));
  settle();
  EXPECT_EQ(account->calls, std::vector<std::string>{"sign out everything"});
  EXPECT_TRUE(
      h.byText("Corvel could not start again by itself. Quit it and open it again to finish.").found());
}

TEST_F(AccountSectionTest, CopyingPutsTheWholeAddressOnTheClipboard) {
  signedIn();
  account->known.noPasswordYet = true;
  show();
  EXPECT_TRUE(h.byText("0x5290\u20269EE7").found());
  EXPECT_TRUE(h.byText("Set a password").found());
  h.writePng(ZELKO_BINARY_DIR "/account_section.png");
  h.tap(h.byType<AddressCopyButton>());
  settle();
  EXPECT_EQ(h.host().clipboard.value_or(""), placeholderDraft().address);
  EXPECT_TRUE(h.byText("Address copied").found());
}

TEST_F(AccountSectionTest, DarkWithEveryWarning) {
  signedIn();
  account->known.notOnRelay = true;
  account->moved = now() - kHourMs;
  show(true);
  h.writePng(ZELKO_BINARY_DIR "/account_section_dark.png");
  EXPECT_TRUE(h.byKey("account-list-again").found());
}

}  // namespace
}  // namespace settings
