// The start routine with this build's services against a real relay that keeps accounts, on a fresh data
// folder: the welcome asks for a username, the account is made, the home shell shows; started again over
// the same folder, it shows the shell without asking.

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/shell/app_shell.h"
#include "app/core/state/app_state.h"
#include "app/desktop/platform/memory_secret_store.h"
#include "app/desktop/standalone/welcome/welcome_screen.h"
#include "app/desktop/start/desktop_main.h"
#include "app/net/account/account.h"
#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/people/me/me.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "vendrel/src/components/vendrel_input.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
namespace ui = engine::ui;

class DeskStartWithRelay : public ::testing::Test {
 protected:
  DeskStartWithRelay() {
    char tmpl[] = "/tmp/zk-desk-relay-XXXXXX";
    dir_ = mkdtemp(tmpl);
    relay_ = std::make_unique<net::relay_e2e::Relay>(dir_ / "relay", net::relay_e2e::freePort(),
                                                     std::vector<std::string>{"--keep-accounts"});
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json") << R"({"net_hub":")" << relay_->url() << R"("})";
  }
  ~DeskStartWithRelay() override {
    base::runUntilDone(desktopStop(), std::chrono::seconds(30));
    relay_.reset();
    fs::remove_all(dir_);
  }

  DeskStartParts parts() {
    DeskStartParts parts = desktopParts(
        [this](ui::Child root) {
          h.pump(root);
          h.settle();
        },
        nullptr);
    const std::string folder = (dir_ / "data").string();
    parts.env = [folder](const std::string& name) -> std::optional<std::string> {
      if (name == "ZELKO_DESK_DIR") return folder;
      return std::nullopt;
    };
    parts.secrets = [this](fs::path) -> base::Task<std::shared_ptr<SecretStore>> { co_return keyring_; };
    // No sounds, notices or window keys in a test process.
    parts.sounds = nullptr;
    parts.notices = nullptr;
    parts.webLink = nullptr;
    return parts;
  }
  // Runs the loop and the frames until `done`, at most `limit`.
  bool until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return base::runUntil(
        [&] {
          h.settle();
          return done();
        },
        limit);
  }

  fs::path dir_;
  std::unique_ptr<net::relay_e2e::Relay> relay_;
  std::shared_ptr<MemorySecretStore> keyring_ = std::make_shared<MemorySecretStore>();
  ui::Harness h{{900, 760}};
};

TEST_F(DeskStartWithRelay, TheWelcomeMakesTheAccountAndTheShellFollowsAlsoAfterARestart) {
  auto started = base::runUntilDone(desktopMain(parts()), std::chrono::seconds(30));
  ASSERT_TRUE(started->standalone);
  ASSERT_FALSE(started->unreadable);
  ASSERT_TRUE(until([&] { return h.byType<StandaloneWelcome>().found(); }));
  // The directory greets the app, and the button says so.
  ASSERT_TRUE(until([&] { return h.byText("Continue").found(); })) << "the directory never greeted";
  h.writePng(ZELKO_BINARY_DIR "/desk_start_relay_welcome.png");
  // The profile settles its name at this relay right after the greeting; a claim made meanwhile is
  // overwritten by that settling, so the user here types once it is done.
  ASSERT_TRUE(until([&] { return started->state->choice("me_relay", "") == relay_->url(); }));
  h.tap(h.byType<vendrel::VendrelInput>());
  h.typeText("ada_start");
  h.tap(h.byKey("welcome-continue"));
  ASSERT_TRUE(until([&] { return net::Account::instance().address().has_value(); }, std::chrono::seconds(60)))
      << "no account was made";
  EXPECT_EQ(me::Me::instance().username(), "ada_start");
  ASSERT_TRUE(until([&] { return h.byKey("words-later").found(); }));
  h.tap(h.byKey("words-later"));
  ASSERT_TRUE(until([&] { return h.byType<core::AppShell>().found(); }));
  EXPECT_FALSE(h.byType<StandaloneWelcome>().found());
  EXPECT_EQ(started->state->choice("me_username", ""), "ada_start");
  base::runUntilDone(started->state->written());

  // Stopped and started again over the same folder, the kept username skips the welcome.
  base::runUntilDone(desktopStop(), std::chrono::seconds(30));
  EXPECT_FALSE(me::Me::instance().started());
  auto again = base::runUntilDone(desktopMain(parts()), std::chrono::seconds(30));
  EXPECT_EQ(again->state->choice("me_username", ""), "ada_start");
  ASSERT_TRUE(until([&] { return h.byType<core::AppShell>().found(); }));
  EXPECT_FALSE(h.byType<StandaloneWelcome>().found());
}

}  // namespace
}  // namespace desktop
