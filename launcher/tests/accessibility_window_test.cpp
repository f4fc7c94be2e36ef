// The real program in a real (virtual) X display, read the way a screen reader reads it: over AT-SPI, on
// a private session bus with its own accessibility bus.

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "launcher/tests/desk_driver.h"

namespace {

namespace fs = std::filesystem;

using desk_driver::nameOf;
using desk_driver::take;

class AccessibilityWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    char tmpl[] = "/tmp/zk-a11y-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A private session bus with its accessibility bus and an unlocked Secret Service, so nothing prompts.
    session_ = std::make_unique<desk_driver::Session>(dir_ / "home");
    ASSERT_TRUE(session_->ready());
    a11yAddress_ = session_->a11yAddress();
    // The session's own display.
    const std::string display = g_getenv("DISPLAY");
    GError* error = nullptr;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "DISPLAY", display.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", session_->address().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "AT_SPI_BUS_ADDRESS", a11yAddress_.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "GDK_BACKEND", "x11", TRUE);
    g_subprocess_launcher_setenv(launcher, "ZELKO_DESK_DIR", (dir_ / "data").c_str(), TRUE);
    g_subprocess_launcher_unsetenv(launcher, "NO_AT_BRIDGE");
    g_subprocess_launcher_unsetenv(launcher, "ZELKO_DESK_AGAIN");
    // A test that dies must not leave its program behind: it would hold the test runner's output open.
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    const char* argv[] = {ZELKO_DESKTOP_PROGRAM, nullptr};
    program_ = g_subprocess_launcher_spawnv(launcher, argv, &error);
    g_object_unref(launcher);
    ASSERT_NE(program_, nullptr) << error->message;
  }

  void TearDown() override {
    if (program_) {
      g_subprocess_force_exit(program_);
      g_subprocess_wait(program_, nullptr, nullptr);
      g_object_unref(program_);
    }
    session_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Looks again every 50 ms for up to 30 s: the program starts, draws and registers in its own time.
  static AtspiAccessible* poll(const std::function<AtspiAccessible*()>& find) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (AtspiAccessible* found = find()) return found;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
  }

  static AtspiAccessible* childOf(AtspiAccessible* parent,
                                  const std::function<bool(AtspiAccessible*)>& test) {
    gint n = atspi_accessible_get_child_count(parent, nullptr);
    for (gint i = 0; i < n; ++i) {
      AtspiAccessible* c = atspi_accessible_get_child_at_index(parent, i, nullptr);
      if (c && test(c)) return c;
      if (c) g_object_unref(c);
    }
    return nullptr;
  }

  fs::path dir_;
  std::unique_ptr<desk_driver::Session> session_;
  std::string a11yAddress_;
  GSubprocess* program_ = nullptr;
};

// From the desktop down to the first screen's words: the app goes by its name, the view by the window's,
// and a label reads as text.
TEST_F(AccessibilityWindow, AScreenReaderFindsCorvelAndReadsItsLabels) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  ASSERT_NE(desktop, nullptr);
  // Other programs on the same display may find this accessibility bus too: the program is known by its
  // process.
  const guint pid = static_cast<guint>(std::stoul(g_subprocess_get_identifier(program_)));
  AtspiAccessible* app = poll([&] {
    return childOf(desktop, [&](AtspiAccessible* a) {
      return atspi_accessible_get_process_id(a, nullptr) == pid &&
             atspi_accessible_get_child_count(a, nullptr) > 0;
    });
  });
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(nameOf(app), "Corvel");

  AtspiAccessible* frame = childOf(
      app, [](AtspiAccessible* a) { return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_FRAME; });
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(nameOf(frame), "Corvel");
  AtspiAccessible* view = atspi_accessible_get_child_at_index(frame, 0, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(atspi_accessible_get_role(view, nullptr), ATSPI_ROLE_PANEL);
  EXPECT_EQ(nameOf(view), "Corvel");

  AtspiAccessible* label = poll([&] {
    // Read afresh each time: a client that listens for no events keeps whatever it read first.
    atspi_accessible_clear_cache(view);
    return desk_driver::Program::below(
        view, [](AtspiAccessible* a) { return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_LABEL; });
  });
  ASSERT_NE(label, nullptr);
  AtspiText* text = atspi_accessible_get_text_iface(label);
  ASSERT_NE(text, nullptr);
  GError* error = nullptr;
  // On a fresh data folder the first screen is the welcome, whose first words ask for a username.
  EXPECT_EQ(take(atspi_text_get_text(text, 0, -1, &error)),
            "Pick a username. It is how people find you, and the name they see.");
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(atspi_text_get_character_count(text, nullptr), 66);

  g_object_unref(text);
  g_object_unref(label);
  g_object_unref(view);
  g_object_unref(frame);
  g_object_unref(app);
  g_object_unref(desktop);
}

}  // namespace
