#include "app/settings/account/start_over_screen.h"

#include <gtest/gtest.h>

#include "app/settings/account/account_views.h"
#include "app/settings/account/tests/account_screen_fixture.h"
#include "app/settings/lock/pin_pad.h"
#include "app/settings/lock/tests/lock_test_support.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using namespace std::chrono_literals;
using settings::testing::AccountScreenFixture;
using settings::testing::placeholderDraft;
using vendrel::make;

class StartOverTest : public AccountScreenFixture {
 protected:
  StartOverTest() : AccountScreenFixture({720, 1100}) { fromEnd = true; }
  void TearDown() override { AppLock::setInstance(nullptr); }

  void lockWith(std::optional<std::string> pin) {
    settings::testing::installLock(
        store, clock, pin ? std::optional<LockRecord>(settings::testing::cheapRecord(*pin)) : std::nullopt);
  }
  // The section on the first page, as the security pane shows it.
  void show() {
    auto account = this->account;
    openHome(std::make_shared<ui::PageRoute>([account](ui::BuildContext&) -> ui::Child {
      return make<AccountPage>("Security", ui::Children{startOverSection(account)});
    }));
    settle();
  }
  void begin() {
    show();
    h.tap(h.byKey("start-over"));
    settle();
    h.tap(h.byKey("start-over-go"));
    settle();
  }
  // Lets an Argon2 check on the worker come back.
  void settleWork() {
    base::runUntil([] { return false; }, 300ms);
    settle();
  }
  void typePin(const std::string& pin) {
    for (char c : pin)
      h.key(static_cast<std::uint32_t>(c), 0, std::string(1, c));
    h.key(ui::keys::enter);
    settleWork();
  }
  // The places the check step asks, read off its fields.
  std::vector<int> askedPlaces() {
    std::vector<int> places;
    for (int n = 1; n <= 12; ++n)
      if (h.byText("Word " + std::to_string(n)).found()) places.push_back(n - 1);
    return places;
  }
  bool onWords() { return h.byKey("start-over-written").found(); }

  base::FakeClock clock;
  std::shared_ptr<settings::testing::MemoryLockStore> store =
      std::make_shared<settings::testing::MemoryLockStore>();
};

TEST_F(StartOverTest, WithoutPinOrOwnPasswordItGoesStraightToTheWords) {
  lockWith(std::nullopt);
  account->automatic = true;
  show();
  EXPECT_TRUE(h.byText("I think a device of mine was copied").found());
  h.tap(h.byKey("start-over"));
  settle();
  h.writePng(ZELKO_BINARY_DIR "/start_over_what.png");
  h.tap(h.byKey("start-over-go"));
  settle();
  EXPECT_TRUE(onWords());
  EXPECT_TRUE(h.byText("Your new recovery words").found());
  h.writePng(ZELKO_BINARY_DIR "/start_over_words.png");
  EXPECT_TRUE(account->calls.empty());  // nothing changed yet
}

TEST_F(StartOverTest, APairedComputerIsSentToThePhone) {
  lockWith(std::nullopt);
  account->whyNot =
      "This computer is the same you as your phone: start over on your phone, and pair this computer again "
      "after.";
  begin();
  EXPECT_TRUE(h.byText(*account->whyNot).found());
  EXPECT_TRUE(h.byKey("start-over-go").found());
}

TEST_F(StartOverTest, APinThenTheOwnPasswordGuardTheWords) {
  lockWith("1357");
  begin();
  // Section titles show in capitals.
  EXPECT_TRUE(h.byText("YOUR APP'S PIN").found());
  EXPECT_TRUE(h.byType<PinPad>().found());
  typePin("2468");
  EXPECT_TRUE(h.byText("That PIN isn't right.").found());
  typePin("1357");
  EXPECT_FALSE(h.byText("That PIN isn't right.").found());
  EXPECT_TRUE(h.byText("YOUR PASSWORD NOW").found());
  EXPECT_FALSE(h.byType<PinPad>().found());
  account->failure = "That password isn't right.";
  typeInto(0, "not it");
  h.tap(h.byKey("start-over-password"));
  settle();
  EXPECT_TRUE(h.byText("That password isn't right.").found());
  account->failure.reset();
  h.tap(h.byKey("start-over-password"));
  settle();
  EXPECT_TRUE(onWords());
}

TEST_F(StartOverTest, ARightPinWithAnAutomaticPasswordGoesToTheWords) {
  lockWith("1357");
  account->automatic = true;
  begin();
  typePin("1357");
  EXPECT_TRUE(onWords());
}

TEST_F(StartOverTest, APinDuringTheWaitIsRefusedEvenWhenRight) {
  lockWith("1357");
  begin();
  for (int i = 0; i < 5; ++i)
    typePin("0000");
  typePin("1357");
  EXPECT_TRUE(h.byText("That PIN isn't right.").found());
  EXPECT_TRUE(h.byType<PinPad>().found());
}

TEST_F(StartOverTest, TheCheckThePasswordAndTheMaking) {
  lockWith(std::nullopt);
  account->automatic = true;
  begin();
  h.tap(h.byKey("start-over-written"));
  settle();
  const auto places = askedPlaces();
  ASSERT_EQ(places.size(), 3u);
  const auto& words = placeholderDraft().words;
  typeInto(0, " " + words[places[0]] + " ");
  typeInto(1, words[places[1]]);
  typeInto(2, "wrong");
  h.tap(h.byKey("start-over-check"));
  settle();
  EXPECT_TRUE(h.byText("Those aren't the words in those places. Look at what you wrote down.").found());
  // Back to the words and again to the check: the same places, the same typed text.
  h.tap(h.byKey("start-over-again"));
  settle();
  ASSERT_TRUE(onWords());
  h.tap(h.byKey("start-over-written"));
  settle();
  // Only the wrong word is typed again: the places and the other two words were kept.
  replaceIn(2, words[places[2]]);
  h.tap(h.byKey("start-over-check"));
  settle();
  EXPECT_TRUE(h.byText("At least 10 characters.").found());

  typeInto(0, "123456789");
  typeInto(1, "different");
  h.tap(h.byKey("start-over-make"));
  settle();
  EXPECT_TRUE(h.byText("A password is at least 10 characters.").found());
  replaceIn(0, "0");
  replaceIn(0, "1234567890");
  h.tap(h.byKey("start-over-make"));
  settle();
  EXPECT_TRUE(h.byText("The two passwords are not the same.").found());
  replaceIn(1, "1234567890");
  account->failure = "Those are your words now: new ones are needed.";
  h.tap(h.byKey("start-over-make"));
  settle();
  EXPECT_TRUE(h.byText("Those are your words now: new ones are needed.").found());
  EXPECT_TRUE(h.byKey("start-over-make").found());
  account->failure.reset();
  h.tap(h.byKey("start-over-make"));
  settle();
  EXPECT_EQ(account->calls.back(), "start over " + placeholderDraft().address);
  EXPECT_EQ(account->passwords.back(), "1234567890");
  EXPECT_EQ(account->drafts, 1);  // one draft for the whole screen
  EXPECT_TRUE(
      h.byText("Corvel could not start again by itself. Quit it and open it again to finish.").found());
}

TEST_F(StartOverTest, ProgressFollowsTheRecordUntilDismissed) {
  lockWith(std::nullopt);
  net::RecoveryProgress progress;
  progress.switched = true;
  progress.relay = "ok";
  account->progress = progress;
  show();
  EXPECT_TRUE(h.byText("Starting over with new keys").found());
  EXPECT_TRUE(h.byText("Friends told: 0 of \u2026").found());
  h.tap(h.byKey("start-over-progress"));
  settle();
  EXPECT_TRUE(
      h.byText("You can leave this page: it goes on, and friends and circles still to be told are told "
               "as they come online.")
          .found());
  EXPECT_FALSE(h.byKey("start-over-done").found());
  progress.friendsTold = 3;
  progress.friendsOf = 3;
  progress.done = true;
  account->progress = progress;
  account->tell();
  settle();
  EXPECT_TRUE(h.byText("Friends told: 3 of 3").found());
  EXPECT_TRUE(
      h.byText("Files in circles' Files spaces stay on the circles' keys until each circle gets new ones.")
          .found());
  h.writePng(ZELKO_BINARY_DIR "/start_over_progress.png");
  h.tap(h.byKey("start-over-done"));
  settle();
  EXPECT_EQ(account->calls.back(), "dismiss");
  EXPECT_TRUE(h.byText("I think a device of mine was copied").found());
}

}  // namespace
}  // namespace settings
