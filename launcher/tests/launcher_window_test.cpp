// The real launcher in a real (virtual) X display, on a private session bus, with a module that reports
// what it sees.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/main_loop.h"

namespace {

namespace fs = std::filesystem;

class LauncherWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = g_getenv("DISPLAY");
    if (display == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    display_ = display;
    char tmpl[] = "/tmp/zk-launcher-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    busAddress_ = g_test_dbus_get_bus_address(bus_);
  }

  void TearDown() override {
    for (GSubprocess* p : processes_) {
      g_subprocess_force_exit(p);
      g_subprocess_wait(p, nullptr, nullptr);
      g_object_unref(p);
    }
    if (bus_) {
      g_test_dbus_down(bus_);
      g_object_unref(bus_);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  GSubprocess* launch(const std::vector<std::string>& args, const std::string& report,
                      const std::map<std::string, std::string>& extra = {}) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "DISPLAY", display_.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "ZELKO_TEST_REPORT", (dir_ / report).c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "GDK_BACKEND", "x11", TRUE);
    g_subprocess_launcher_unsetenv(launcher, "ZELKO_DESK_DIR");
    g_subprocess_launcher_unsetenv(launcher, "ZELKO_DESK_AGAIN");
    for (const auto& [k, v] : extra)
      g_subprocess_launcher_setenv(launcher, k.c_str(), v.c_str(), TRUE);
    std::vector<const char*> argv{ZELKO_LAUNCHER_FIXTURE};
    for (const auto& a : args)
      argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* p = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (p) processes_.push_back(p);
    return p;
  }

  std::vector<std::string> lines(const std::string& report) const {
    std::vector<std::string> out;
    std::ifstream in(dir_ / report);
    for (std::string line; std::getline(in, line);)
      out.push_back(line);
    return out;
  }

  bool has(const std::string& report, const std::string& prefix) const {
    for (const auto& l : lines(report))
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // Waits for an event that another process writes, looking again every few milliseconds.
  bool waitFor(const std::function<bool()>& done) {
    base::Timer wake = base::Timer::periodic(
        base::Millis(20), [] {}, base::Clock::system());
    return base::runUntil(done, std::chrono::seconds(30));
  }

  std::vector<std::string> linksOf(const std::string& report) const {
    std::vector<std::string> out;
    for (const auto& l : lines(report))
      if (l.rfind("link ", 0) == 0) out.push_back(l.substr(5));
    return out;
  }

  std::string display_;
  fs::path dir_;
  GTestDBus* bus_ = nullptr;
  std::string busAddress_;
  std::vector<GSubprocess*> processes_;
};

TEST_F(LauncherWindow, ShowsTheWindowOnlyAfterTheFirstFrameAndHandsOverLinks) {
  launch({"zelkomsg:one", "--flag", "ZELKOMSG:two", "zelkomsg:", "plain"}, "a");
  ASSERT_TRUE(waitFor([&] { return has("a", "shown") && linksOf("a").size() == 2; })) << lines("a").size();
  const auto all = lines("a");
  EXPECT_EQ(all[0], "entry visible=0");
  EXPECT_EQ(all[1], "args --flag zelkomsg: plain");
  EXPECT_TRUE(has("a", "shown title=Corvel size=1280x720 decorated=1 firstframe=1"));
  EXPECT_EQ(linksOf("a"), (std::vector<std::string>{"zelkomsg:one", "ZELKOMSG:two"}));
}

TEST_F(LauncherWindow, ASecondLaunchHandsItsLinksToTheFirstInOrderAndExits) {
  launch({}, "first");
  ASSERT_TRUE(waitFor([&] { return has("first", "shown"); }));
  GSubprocess* second = launch({"zelkomsg:x", "zelkomsg:y", "zelkomsg:z"}, "second");
  bool exited = false;
  g_subprocess_wait_async(
      second, nullptr, [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
      &exited);
  ASSERT_TRUE(waitFor([&] { return exited && linksOf("first").size() == 3; }));
  EXPECT_TRUE(g_subprocess_get_if_exited(second));
  EXPECT_EQ(g_subprocess_get_exit_status(second), 0);
  EXPECT_EQ(linksOf("first"), (std::vector<std::string>{"zelkomsg:x", "zelkomsg:y", "zelkomsg:z"}));
  // The second process never loaded a module of its own.
  EXPECT_TRUE(lines("second").empty());
}

TEST_F(LauncherWindow, WithItsOwnDataFolderEachLaunchOpensItsOwnWindow) {
  const std::map<std::string, std::string> env{{"ZELKO_DESK_DIR", dir_.string()}};
  launch({}, "a", env);
  ASSERT_TRUE(waitFor([&] { return has("a", "shown"); }));
  launch({"zelkomsg:mine"}, "b", env);
  ASSERT_TRUE(waitFor([&] { return has("b", "shown") && linksOf("b").size() == 1; }));
  EXPECT_EQ(linksOf("b"), (std::vector<std::string>{"zelkomsg:mine"}));
  EXPECT_TRUE(linksOf("a").empty());
}

}  // namespace
