// The real program on a fresh data folder against a real relay that keeps accounts: the welcome shows
// within its first frames, takes a username through the accessibility tree, the account is made and the
// home shell shows; started again, it goes straight to the shell.

#include <gtest/gtest.h>

#include "launcher/tests/desk_driver.h"

namespace {

namespace fs = std::filesystem;
using desk_driver::Program;

constexpr const char* kWelcome = "Pick a username. It is how people find you, and the name they see.";

int freePort() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(s, any, TRUE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(s, nullptr);
  const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return port;
}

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
    if (relay_) {
      g_subprocess_force_exit(relay_);
      g_subprocess_wait(relay_, nullptr, nullptr);
      g_object_unref(relay_);
    }
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void startRelay() {
    const std::string listen = "127.0.0.1:" + std::to_string(freePort());
    const std::string data = (dir_ / "relay").string();
    const char* argv[] = {
        ZELKO_RELAY_PROGRAM, "--listen",        listen.c_str(), "--data", data.c_str(), "--name",
        listen.c_str(),      "--keep-accounts", nullptr};
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    relay_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
    ASSERT_NE(relay_, nullptr);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(relay_));
    char* line = g_data_input_stream_read_line(out, nullptr, nullptr, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_NE(std::string(line).find("listening"), std::string::npos);
    g_free(line);
    g_object_unref(out);
    url_ = "ws://" + listen + "/hub";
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
  GSubprocess* relay_ = nullptr;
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
