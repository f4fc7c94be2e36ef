#include "app/desktop/standalone/welcome/welcome_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/page_arrival.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/app_state.h"
#include "app/desktop/standalone/welcome/store_unreadable_notice.h"
#include "app/desktop/standalone/welcome/tests/fake_welcome_profile.h"
#include "app/desktop/standalone/welcome/welcome_model.h"
#include "app/settings/account/create_account_screen.h"
#include "app/settings/account/sign_in_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"

namespace desktop {
namespace {

namespace ui = engine::ui;
using testing::FakeWelcomeProfile;
using vendrel::make;

class WelcomeScreenTest : public ::testing::Test {
 protected:
  WelcomeScreenTest() { sms.install(std::make_shared<core::MemoryCalls>()); }

  void show() {
    auto welcome = make<StandaloneWelcome>(profile, [this] { ++dones; });
    auto home =
        std::make_shared<ui::PageRoute>([welcome](ui::BuildContext&) -> ui::Child { return welcome; });
    h.pump(settings::testing::themed(make<core::AppScope>(
        state, make<vendrel::VendrelToastProvider>(ui::keyed("nav", make<ui::Navigator>(home))))));
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      base::drain();
      h.settle();
    }
  }
  void type(const std::string& text) {
    h.tap(h.byType<vendrel::VendrelInput>());
    h.typeText(text);
    h.settle();
  }

  ui::Harness h{{900, 760}};
  core::Sms sms;
  core::AppState state{sms};
  std::shared_ptr<FakeWelcomeProfile> profile = std::make_shared<FakeWelcomeProfile>();
  int dones = 0;
};

TEST_F(WelcomeScreenTest, BeforeTheGreetingItConnectsAndEnterStillGoes) {
  show();
  EXPECT_EQ(profile->wakes, 1);
  EXPECT_TRUE(h.byText("Corvel").found());
  EXPECT_TRUE(h.byText("Pick a username. It is how people find you, and the name they see.").found());
  EXPECT_TRUE(h.byText("Connecting\u2026").found());
  EXPECT_TRUE(h.byText("Already have an account?").found());
  EXPECT_FALSE(h.byKey("welcome-note").found());
  h.writePng(ZELKO_BINARY_DIR "/desk_welcome_connecting.png");
  // The button cannot be pressed yet.
  h.tap(h.byKey("welcome-continue"));
  settle();
  EXPECT_TRUE(profile->claims.empty());
  type("@Ada");
  h.key(ui::keys::enter);
  settle();
  EXPECT_EQ(profile->claims, std::vector<std::string>{"ada"});
}

TEST_F(WelcomeScreenTest, TheGreetingTurnsTheButtonAndARefusalShowsAboveTheField) {
  profile->claimRefusal = "That username can't be used.";
  show();
  profile->hear();
  settle();
  EXPECT_TRUE(h.byText("Continue").found());
  type("x");
  h.tap(h.byKey("welcome-continue"));
  settle();
  EXPECT_TRUE(h.byText(WelcomeFlow::kRule).found());
  h.writePng(ZELKO_BINARY_DIR "/desk_welcome_rule.png");
  type("yz");
  h.tap(h.byKey("welcome-continue"));
  settle();
  EXPECT_TRUE(h.byText("That username can't be used.").found());
  EXPECT_FALSE(h.byText(WelcomeFlow::kRule).found());
  EXPECT_EQ(dones, 0);
}

TEST_F(WelcomeScreenTest, AClaimedNameMakesTheAccountAndShowsItsWords) {
  show();
  profile->hear();
  settle();
  type("ada");
  h.tap(h.byKey("welcome-continue"));
  settle();
  EXPECT_EQ(dones, 1);
  EXPECT_EQ(profile->creates, 1);
  EXPECT_TRUE(h.byType<settings::CreateAccountScreen>().found());
  // Made, the account has an address and the sign-in offer is gone from the welcome below.
  EXPECT_FALSE(h.byKey("welcome-sign-in").found());
}

// Claims a name and stops at the first frame that shows the words.
void claimUntilTheWords(engine::ui::Harness& h, const std::function<void(const std::string&)>& type) {
  type("ada");
  h.tap(h.byKey("welcome-continue"));
  for (int i = 0; i < 50 && !h.byType<settings::CreateAccountScreen>().found(); ++i) {
    base::drain();
    h.pump();
  }
}

TEST_F(WelcomeScreenTest, TheWordsSlideInFromTheRightOverTheOpening) {
  show();
  profile->hear();
  settle();
  claimUntilTheWords(h, [this](const std::string& text) { type(text); });
  ASSERT_TRUE(h.byType<core::PageArrival>().found());
  h.advance(engine::ui::ms(130));
  const double midway = h.byType<settings::CreateAccountScreen>().rect().left;
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 900);
  h.advance(core::PageArrival::kOpening);
  EXPECT_EQ(h.byType<settings::CreateAccountScreen>().rect().left, 0);
}

TEST_F(WelcomeScreenTest, WithLessMotionTheWordsAreThereAtOnce) {
  engine::ui::MediaData media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  show();
  profile->hear();
  settle();
  claimUntilTheWords(h, [this](const std::string& text) { type(text); });
  ASSERT_TRUE(h.byType<settings::CreateAccountScreen>().found());
  EXPECT_EQ(h.byType<settings::CreateAccountScreen>().rect().left, 0);
}

TEST_F(WelcomeScreenTest, ANoteOfAWipeShowsAndSignInOpensItsScreen) {
  state.set("acct_note", "signed-out");
  show();
  EXPECT_TRUE(h.byKey("welcome-note").found());
  EXPECT_TRUE(
      h.byText("You're signed out, and everything of your account was deleted from this device.").found());
  h.writePng(ZELKO_BINARY_DIR "/desk_welcome_note.png");
  h.tap(h.byKey("welcome-sign-in"));
  settle();
  EXPECT_TRUE(h.byType<settings::SignInScreen>().found());
}

TEST_F(WelcomeScreenTest, SignInSlidesInOverTheWelcomeAndBackOut) {
  show();
  h.tap(h.byKey("welcome-sign-in"));
  h.advance(engine::ui::ms(112));
  ASSERT_TRUE(h.byType<settings::SignInScreen>().found());
  const double arriving = h.byType<settings::SignInScreen>().rect().left;
  EXPECT_GT(arriving, 0);
  EXPECT_LT(arriving, 450);  // ease-out: more than half way in at under half the time
  h.advance(engine::ui::ms(200));
  EXPECT_EQ(h.byType<settings::SignInScreen>().rect().left, 0);
  h.tap(h.byKey("page-back"));
  h.advance(engine::ui::ms(112));
  ASSERT_TRUE(h.byType<settings::SignInScreen>().found());
  EXPECT_GT(h.byType<settings::SignInScreen>().rect().left, 450);  // ease-in going back
  h.advance(engine::ui::ms(128));
  EXPECT_FALSE(h.byType<settings::SignInScreen>().found());
  EXPECT_TRUE(h.byKey("welcome-sign-in").found());
}

TEST_F(WelcomeScreenTest, AnUnknownNoteShowsNothing) {
  state.set("acct_note", "gone fishing");
  show();
  EXPECT_FALSE(h.byKey("welcome-note").found());
}

TEST(StoreUnreadableNotice, TheDeviceWordSitsInBothLines) {
  EXPECT_EQ(StoreUnreadableNotice::headline("computer"),
            "Corvel couldn't read what it keeps on this computer just now.");
  EXPECT_EQ(
      StoreUnreadableNotice::advice("computer"),
      "Nothing was changed. Quit it and open it again; if this keeps happening, the computer may be short of "
      "space.");
  ui::Harness h{{900, 600}};
  h.pump(make<StoreUnreadableNotice>("computer"));
  h.settle();
  EXPECT_TRUE(h.byText(StoreUnreadableNotice::headline("computer")).found());
  h.writePng(ZELKO_BINARY_DIR "/desk_store_unreadable.png");
}

}  // namespace
}  // namespace desktop
