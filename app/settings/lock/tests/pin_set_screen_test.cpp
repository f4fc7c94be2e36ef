#include "app/settings/lock/pin_set_screen.h"

#include <gtest/gtest.h>

#include "app/settings/lock/app_lock_pane.h"
#include "app/settings/lock/tests/lock_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/navigator.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_switch.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using namespace std::chrono_literals;
using settings::testing::themed;
using vendrel::make;

class PinSetTest : public ::testing::Test {
 protected:
  void TearDown() override { AppLock::setInstance(nullptr); }

  // The pane on a navigator's first page, as the settings show it.
  void showPane() {
    auto home = std::make_shared<ui::PageRoute>(
        [](ui::BuildContext&) -> ui::Child { return make<ui::ScrollView>(make<AppLockPane>()); });
    h.pump(themed(make<vendrel::VendrelToastProvider>(make<ui::Navigator>(home))));
    h.settle();
  }
  void typePin(const std::string& pin) {
    for (char c : pin)
      h.key(static_cast<std::uint32_t>(c), 0, std::string(1, c));
    h.key(ui::keys::enter);
    h.settle();
    // Steps that finish at once still come back through the main loop.
    for (int i = 0; i < 3; ++i) {
      base::drain();
      h.settle();
    }
  }
  // Lets an Argon2 run on the worker come back.
  void settleWork(std::chrono::milliseconds time = 300ms) {
    base::runUntil([] { return false; }, time);
    h.settle();
  }
  std::string line() {
    return static_cast<const ui::Text&>(h.byKey("pin-set-line").first().component()).text;
  }

  ui::Harness h{{720, 900}};
  base::FakeClock clock;
  std::shared_ptr<settings::testing::MemoryLockStore> store =
      std::make_shared<settings::testing::MemoryLockStore>();
};

TEST_F(PinSetTest, SettingAPinAsksTwiceAndStartsAgainOnAMismatch) {
  auto lock = settings::testing::installLock(store, clock, std::nullopt);
  EXPECT_EQ(appLockSummary(), "Off");
  EXPECT_EQ(AppLockPane::findable().size(), 2u);
  showPane();
  h.writePng(ZELKO_BINARY_DIR "/app_lock_pane_off.png");
  h.tap(h.byKey("lock-set"));
  h.settle();
  EXPECT_EQ(line(), "Choose a PIN of 4 to 8 digits");
  typePin("1357");
  EXPECT_EQ(line(), "Type it again");
  EXPECT_TRUE(h.byText("Set this PIN").found());
  typePin("1358");
  EXPECT_EQ(line(), "Those two weren't the same. Start again.");
  typePin("2468");
  EXPECT_EQ(line(), "Type it again");
  typePin("2468");
  base::runUntil([&] { return lock->record().has_value(); }, 10s);
  settleWork(50ms);
  EXPECT_TRUE(h.byText("The app is locked with your PIN").found());
  EXPECT_FALSE(h.byKey("pin-set-line").found());
  EXPECT_EQ(appLockSummary(), "On \u00b7 Locks after 1 minute");
  EXPECT_FALSE(lock->locked());
  EXPECT_TRUE(h.byKey("lock-change").found());
  h.writePng(ZELKO_BINARY_DIR "/app_lock_pane_on.png");
  const auto found = AppLockPane::findable();
  ASSERT_EQ(found.size(), 4u);  // no biometric entry on this desktop
  EXPECT_EQ(found[1].first, "Change PIN");
}

TEST_F(PinSetTest, ChangeInAWaitOpensDisabledAndKeepsTheChoices) {
  LockRecord record = settings::testing::cheapRecord("2468", 300);
  record.fails = 5;
  record.until = clock.epochMs() + 30'000;
  auto lock = settings::testing::installLock(store, clock, record);
  showPane();
  h.tap(h.byKey("lock-change"));
  h.settle();
  EXPECT_EQ(line(), "Too many wrong tries. Try again in 30 seconds.");
  h.writePng(ZELKO_BINARY_DIR "/pin_set_wait.png");
  typePin("2468");  // the pad is disabled
  EXPECT_EQ(lock->record()->fails, 5);
  clock.advance(30s);
  h.advance(1'000'000);
  EXPECT_EQ(line(), "Enter your PIN now");
  typePin("2468");
  settleWork();
  EXPECT_EQ(line(), "Choose a PIN of 4 to 8 digits");
  typePin("97531");
  typePin("97531");
  base::runUntil([&] { return lock->record()->m == 19456; }, 10s);
  settleWork(50ms);
  EXPECT_TRUE(h.byText("Your PIN is changed").found());
  EXPECT_EQ(lock->record()->after, 300);
  EXPECT_EQ(lock->record()->fails, 0);
}

TEST_F(PinSetTest, TurningOffAfterTheCurrentPinAndAStoreThatRefuses) {
  auto lock = settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  showPane();
  h.tap(h.byKey("lock-change"));
  h.settle();
  typePin("1111");
  settleWork();
  EXPECT_EQ(line(), "Wrong PIN. Try again.");
  typePin("2468");
  settleWork();
  store->refusing = true;
  typePin("5555");
  typePin("5555");
  settleWork(600ms);
  EXPECT_EQ(line(), "The PIN couldn't be kept on this device. Nothing changed.");
  // Leaving the page changes nothing; the switch then opens the screen that removes the lock.
  store->refusing = false;
  h.byType<ui::Navigator>().state<ui::NavigatorState>().pop();
  h.settle();
  EXPECT_TRUE(lock->record().has_value());
  auto switches = h.byType<vendrel::VendrelSwitch>();
  ASSERT_TRUE(switches.found());
  h.tap(switches);
  h.settle();
  EXPECT_TRUE(h.byText("Turn off the lock").found());
  typePin("2468");
  base::runUntil([&] { return !lock->record().has_value(); }, 10s);
  settleWork(50ms);
  EXPECT_TRUE(h.byText("The app is no longer locked").found());
  EXPECT_EQ(appLockSummary(), "Off");
  EXPECT_TRUE(h.byKey("lock-set").found());
}

}  // namespace
}  // namespace settings
