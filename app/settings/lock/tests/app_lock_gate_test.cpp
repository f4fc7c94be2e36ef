#include "app/settings/lock/app_lock_gate.h"

#include <gtest/gtest.h>

#include "app/settings/lock/tests/lock_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using namespace std::chrono_literals;
using settings::testing::themed;
using vendrel::make;

class FakeCalls : public LockCalls {
 public:
  std::optional<Ring> friendRing() const override { return ring; }
  bool inCall() const override { return calling; }
  void decline() override { actions.push_back("decline"); }
  void answer() override { actions.push_back("answer"); }
  void leave() override { actions.push_back("leave"); }
  void changed() { notifyListeners(); }
  std::optional<Ring> ring;
  bool calling = false;
  std::vector<std::string> actions;
};

class LockGateTest : public ::testing::Test {
 protected:
  void TearDown() override { AppLock::setInstance(nullptr); }

  void show(LockScreenServices services = {}) {
    auto below = make<ui::Focus>(make<ui::Center>(make<ui::Text>("App below")), &belowNode);
    h.pump(themed(make<AppLockGate>(below, true, std::move(services))));
    h.settle();
  }
  void typePin(const std::string& pin) {
    for (char c : pin)
      h.key(static_cast<std::uint32_t>(c), 0, std::string(1, c));
    h.key(ui::keys::enter);
    h.settle();
  }
  std::string line() { return static_cast<const ui::Text&>(h.byKey("lock-line").first().component()).text; }
  // Lets the worker's hash come back, then draws.
  void settleCheck() {
    base::runUntil([&] { return false; }, 60ms);
    h.settle();
  }

  ui::Harness h{{720, 900}};
  base::FakeClock clock;
  std::shared_ptr<settings::testing::MemoryLockStore> store =
      std::make_shared<settings::testing::MemoryLockStore>();
  ui::FocusNode belowNode{"below"};
};

TEST_F(LockGateTest, UnlockedShowsTheAppAndLockedCoversIt) {
  auto lock = settings::testing::installLock(store, clock, std::nullopt);
  show();
  EXPECT_FALSE(h.byText("Corvel is locked").found());
  belowNode.requestFocus();
  h.settle();
  ASSERT_TRUE(belowNode.hasPrimaryFocus());

  base::runUntilDone(lock->setPin("2468"), 30s);
  lock->lockNow();
  h.settle();
  EXPECT_TRUE(h.byText("Corvel is locked").found());
  EXPECT_FALSE(belowNode.hasFocus());
  EXPECT_EQ(line(), "Enter your PIN");
  h.writePng(ZELKO_BINARY_DIR "/app_lock_screen.png");

  // Keys go to the lock screen's pad, which took the focus.
  typePin("2468");
  EXPECT_EQ(line(), "Checking\u2026");
  base::runUntil([&] { return !lock->locked(); }, 10s);
  h.settle();
  EXPECT_FALSE(h.byText("Corvel is locked").found());
}

TEST_F(LockGateTest, WrongPinsShowTheWaitAndCountItDown) {
  auto lock = settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  show();
  for (int i = 0; i < 4; ++i) {
    typePin("1111");
    settleCheck();
    EXPECT_EQ(line(), "Wrong PIN. Try again.");
  }
  typePin("1111");
  settleCheck();
  EXPECT_EQ(line(), "Too many wrong tries. Try again in 30 seconds.");
  h.writePng(ZELKO_BINARY_DIR "/app_lock_wait.png");
  typePin("2468");  // the pad is disabled: nothing is checked
  EXPECT_EQ(lock->record()->fails, 5);
  clock.advance(10s);
  h.advance(1'000'000);
  EXPECT_EQ(line(), "Too many wrong tries. Try again in 20 seconds.");
  clock.advance(20s);
  h.advance(1'000'000);
  EXPECT_EQ(line(), "Wrong PIN. Try again.");
}

TEST_F(LockGateTest, ForgotPageOnALinkedDesktopNamesTheFolder) {
  store->shownFolder = "/home/ana/.local/share/corvel";
  settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  show();
  h.tap(h.byKey("lock-forgot"));
  h.settle();
  EXPECT_TRUE(h.byKey("lock-forgot-page").found());
  EXPECT_TRUE(
      h.byText(
           "The way back in is to close Corvel and delete its folder on this computer "
           "(/home/ana/.local/share/corvel), then open it and pair it with your phone again. That deletes "
           "everything the app keeps here. Your phone keeps everything of its own.")
          .found());
  EXPECT_FALSE(h.byKey("lock-forgot-delete").found());
  h.writePng(ZELKO_BINARY_DIR "/app_lock_forgot.png");
  h.tap(h.byKey("lock-forgot-back"));
  h.settle();
  EXPECT_TRUE(h.byKey("lock-line").found());
}

TEST_F(LockGateTest, StandaloneDeleteTakesTwoPressesAndReportsFailure) {
  auto lock = settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  base::Completer<bool> signOut;
  int asked = 0;
  LockScreenServices services;
  services.standalone = true;
  services.signOutWiping = [&]() -> base::Task<bool> {
    ++asked;
    return signOut.task();
  };
  show(services);
  h.tap(h.byKey("lock-forgot"));
  h.settle();
  h.tap(h.byKey("lock-forgot-delete"));
  h.settle();
  EXPECT_EQ(asked, 0);
  h.tap(h.byKey("lock-forgot-sure"));
  h.settle();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(h.byText("Deleting\u2026").found());
  h.tap(h.byKey("lock-forgot-back"));  // inert while deleting
  h.settle();
  EXPECT_TRUE(h.byKey("lock-forgot-page").found());
  signOut.completeError(std::runtime_error("no"));
  base::runUntil([&] { return false; }, 20ms);
  h.settle();
  EXPECT_TRUE(h.byText("That didn't work. Try again.").found());
  EXPECT_TRUE(lock->locked());
}

TEST_F(LockGateTest, CallStripWorksWithoutUnlocking) {
  settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  auto calls = std::make_shared<FakeCalls>();
  LockScreenServices services;
  services.calls = calls;
  show(services);
  EXPECT_FALSE(h.byKey("lock-call-answer").found());
  calls->ring = LockCalls::Ring{"Ana", true};
  calls->changed();
  h.settle();
  EXPECT_TRUE(h.byText("Ana is calling").found());
  h.writePng(ZELKO_BINARY_DIR "/app_lock_ring.png");
  h.tap(h.byKey("lock-call-answer"));
  h.tap(h.byKey("lock-call-decline"));
  calls->ring.reset();
  calls->calling = true;
  calls->changed();
  h.settle();
  EXPECT_TRUE(h.byText("On a call").found());
  h.tap(h.byKey("lock-call-leave"));
  h.settle();
  EXPECT_EQ(calls->actions, (std::vector<std::string>{"answer", "decline", "leave"}));
  EXPECT_TRUE(AppLock::instance().locked());
}

TEST_F(LockGateTest, HidingTheWindowLocksAfterTheChosenTime) {
  auto lock = settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468", 0));
  base::runUntilDone(lock->unlockWith("2468"));
  show();
  h.root().setLifecycle(ui::AppLifecycle::inactive);
  EXPECT_FALSE(lock->locked());
  h.root().setLifecycle(ui::AppLifecycle::hidden);
  h.settle();
  EXPECT_TRUE(lock->locked());
  EXPECT_TRUE(h.byText("Corvel is locked").found());
}

}  // namespace
}  // namespace settings
