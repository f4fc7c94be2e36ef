// The real program on a fresh data folder against a real relay that keeps accounts: the welcome shows
// within its first frames, takes a username through the accessibility tree, the account is made and the
// home shell shows; started again, it goes straight to the shell.

#include <gtest/gtest.h>

#include "launcher/tests/desk_driver.h"
#include "launcher/tests/test_relay.h"

namespace {

namespace fs = std::filesystem;
using desk_driver::Program;

constexpr const char* kWelcome = "Pick a username. It is how people find you, and the name they see.";

class WelcomeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    char tmpl[] = "/tmp/zk-welcome-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    session_ = std::make_unique<desk_driver::Session>(dir_ / "home");
    ASSERT_TRUE(session_->ready());
    startRelay();
    // The app's relay is this test's: the setting a user changes in the network settings.
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.json") << R"({"net_hub":")" << url_ << R"("})";
  }

  void TearDown() override {
    program_.reset();
    relay_.reset();
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void startRelay() {
    relay_ = std::make_unique<desk_driver::Relay>(dir_ / "relay");
    ASSERT_TRUE(relay_->listening());
    url_ = relay_->url();
  }

  void start() { program_ = std::make_unique<Program>(*session_, ZELKO_DESKTOP_PROGRAM, dir_ / "data"); }

  // The window as it is now, in the build folder.
  void shot(const std::string& name) {
    AtspiAccessible* frame = program_->shownFrame();
    EXPECT_TRUE(desk_driver::screenshot(fs::path(ZELKO_BINARY_DIR) / name, frame));
    if (frame) g_object_unref(frame);
  }

  fs::path dir_;
  std::unique_ptr<desk_driver::Session> session_;
  std::unique_ptr<desk_driver::Relay> relay_;
  std::string url_;
  std::unique_ptr<Program> program_;
};

TEST_F(WelcomeWindow, AFreshFolderWelcomesTakesAUsernameAndReachesTheShell) {
  start();
  Program& p = *program_;
  AtspiAccessible* welcome = Program::poll([&] { return p.find(Program::withText(kWelcome)); });
  ASSERT_NE(welcome, nullptr) << "no welcome";
  g_object_unref(welcome);
  shot("desk_window_welcome.png");

  // The button reads "Continue" once the relay's directory has greeted the app.
  AtspiAccessible* go =
      Program::poll([&] { return p.find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Continue")); });
  ASSERT_NE(go, nullptr) << "the directory never greeted";
  // The profile settles its name at this relay right after the greeting (kept as "me_relay"); a claim
  // made meanwhile would be overwritten, so the username is typed once that is done.
  AtspiAccessible* settled = Program::poll([&]() -> AtspiAccessible* {
    std::ifstream file(dir_ / "data" / "settings.json");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("\"me_relay\"") != std::string::npos ? go : nullptr;
  });
  ASSERT_NE(settled, nullptr);
  AtspiAccessible* field = p.find(Program::withRole(ATSPI_ROLE_ENTRY, "Username"));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(Program::click(field));
  g_object_unref(field);
  Program::poll([] { return nullptr; }, std::chrono::milliseconds(300));
  Program::type("@Ada_Window");
  Program::poll([] { return nullptr; }, std::chrono::milliseconds(300));
  ASSERT_TRUE(Program::press(go));
  g_object_unref(go);

  // The account is made: its words show over the shell (never saved in a picture), and can wait.
  AtspiAccessible* later =
      Program::poll([&] { return p.find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Skip, do this later")); },
                    std::chrono::seconds(60));
  ASSERT_NE(later, nullptr) << "no account was made";
  ASSERT_TRUE(Program::press(later));
  g_object_unref(later);
  AtspiAccessible* shell = Program::poll([&] { return p.find(Program::withText("Messages")); });
  ASSERT_NE(shell, nullptr) << "no shell";
  g_object_unref(shell);
  EXPECT_EQ(p.find(Program::withText(kWelcome)), nullptr);
  shot("desk_window_shell.png");

  // Started again, the app resumes without asking.
  program_.reset();
  start();
  AtspiAccessible* again = Program::poll([&] { return program_->find(Program::withText("Messages")); });
  ASSERT_NE(again, nullptr);
  g_object_unref(again);
  EXPECT_EQ(program_->find(Program::withText(kWelcome)), nullptr);
}

}  // namespace
