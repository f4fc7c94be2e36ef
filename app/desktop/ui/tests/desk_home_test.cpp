#include "app/desktop/ui/desk_home.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_scope.h"
#include "app/core/state/app_state.h"
#include "app/desktop/standalone/welcome/tests/fake_welcome_profile.h"
#include "app/desktop/standalone/welcome/welcome_screen.h"
#include "app/desktop/ui/desk_window.h"
#include "app/desktop/ui/launch_splash.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/toast.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"

namespace desktop {
namespace {

namespace ui = engine::ui;
using testing::FakeWelcomeProfile;
using vendrel::make;

// A window host that records what it was asked.
struct WindowCalls {
  std::vector<std::string> calls;
  DeskWindow window{[this](std::string method, bool flag) -> base::Task<void> {
    calls.push_back(method + " " + (flag ? "true" : "false"));
    co_return;
  }};
};

TEST(DeskWindow, TheSplashIsLeftOnceAndOnlyChangesAreSent) {
  WindowCalls host;
  base::runUntilDone(host.window.leaveSplash(false));
  base::runUntilDone(host.window.compact(false));
  base::runUntilDone(host.window.compact(true));
  base::runUntilDone(host.window.compact(true));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"splash false", "compact true"}));
  WindowCalls compactStart;
  base::runUntilDone(compactStart.window.leaveSplash(true));
  EXPECT_EQ(compactStart.calls, std::vector<std::string>{"compact true"});
  DeskWindow none;
  base::runUntilDone(none.leaveSplash(false));
  EXPECT_FALSE(none.lastSent().has_value());
}

TEST(DeskHome, ThePageFollowsTheModeTheWipeAndTheUsername) {
  auto profile = std::make_shared<FakeWelcomeProfile>();
  DeskHomeParts parts;
  parts.profile = profile;
  bool wiped = false;
  parts.wipedNeedsRestart = [&wiped] { return wiped; };
  using Page = DeskHome::Page;
  EXPECT_EQ(DeskHome::decide(parts), std::make_pair(Page::welcome, true));
  profile->name = "ada";
  EXPECT_EQ(DeskHome::decide(parts), std::make_pair(Page::shell, false));
  wiped = true;
  EXPECT_EQ(DeskHome::decide(parts), std::make_pair(Page::restart, true));
  parts.standalone = false;
  EXPECT_EQ(DeskHome::decide(parts), std::make_pair(Page::shell, false));
  DeskHomeParts noProfile;
  EXPECT_EQ(DeskHome::decide(noProfile), std::make_pair(Page::shell, false));
}

class DeskHomeTest : public ::testing::Test {
 protected:
  DeskHomeTest() { sms.install(std::make_shared<core::MemoryCalls>()); }
  void show() {
    DeskHomeParts parts;
    parts.profile = profile;
    parts.window = &host.window;
    parts.shell = []() -> std::shared_ptr<ui::Component> { return make<ui::Text>("the shell"); };
    auto home = make<DeskHome>(parts);
    auto route = std::make_shared<ui::PageRoute>([home](ui::BuildContext&) -> ui::Child { return home; });
    h.pump(settings::testing::themed(make<core::AppScope>(
        state, make<vendrel::VendrelToastProvider>(ui::keyed("nav", make<ui::Navigator>(route))))));
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      base::drain();
      h.settle();
    }
  }
  ui::Harness h{{900, 760}};
  core::Sms sms;
  core::AppState state{sms};
  std::shared_ptr<FakeWelcomeProfile> profile = std::make_shared<FakeWelcomeProfile>();
  WindowCalls host;
};

TEST_F(DeskHomeTest, TheWelcomeInACompactWindowThenTheShellInTheNormalOne) {
  show();
  EXPECT_TRUE(h.byType<StandaloneWelcome>().found());
  EXPECT_EQ(host.calls, std::vector<std::string>{"compact true"});
  profile->hear();
  settle();
  h.tap(h.byType<vendrel::VendrelInput>());
  h.typeText("ada");
  h.tap(h.byKey("welcome-continue"));
  settle();
  h.byKey("nav").state<ui::NavigatorState>().pop();
  settle();
  EXPECT_TRUE(h.byText("the shell").found());
  EXPECT_FALSE(h.byType<StandaloneWelcome>().found());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"compact true", "compact false"}));
}

TEST(LaunchSplash, TheWordsAndTheDownloadBarFollowTheNote) {
  ui::Harness h{{900, 600}};
  core::Sms sms;
  sms.install(std::make_shared<core::MemoryCalls>());
  core::AppState state{sms};
  SplashNotifier note{SplashNote{}};
  h.pump(splashApp(settings::testing::settingsSheet(), state, note));
  h.settle();
  EXPECT_TRUE(h.byText("Starting Corvel").found());
  h.writePng(ZELKO_BINARY_DIR "/desk_splash.png");
  note.set(SplashNote{0.4, "Checking for updates"});
  h.settle();
  EXPECT_TRUE(h.byText("Checking for updates").found());
  EXPECT_FALSE(h.byText("Starting Corvel").found());
}

}  // namespace
}  // namespace desktop
