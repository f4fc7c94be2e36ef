#pragma once

// Drives the real program the way a person with a screen reader does: a virtual X display, a private
// session bus with its accessibility bus and a Secret Service, all of its own, the program found by its
// process over AT-SPI, fields filled by clicking and typing, buttons pressed by their action. Shared by the
// window tests and the start-up benchmark.

#include <atspi/atspi.h>
#include <gdk/gdk.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace desk_driver {

namespace fs = std::filesystem;

inline std::string take(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

inline std::string nameOf(AtspiAccessible* a) {
  return take(atspi_accessible_get_name(a, nullptr));
}

inline std::string textOf(AtspiAccessible* a) {
  AtspiText* text = atspi_accessible_get_text_iface(a);
  if (!text) return {};
  std::string out = take(atspi_text_get_text(text, 0, -1, nullptr));
  g_object_unref(text);
  return out;
}

// The private buses of one run: the session bus, its accessibility bus and a Secret Service on it.
class Session {
 public:
  explicit Session(const fs::path& home) {
    startDisplay();
    // The accessibility bus keeps its socket under these folders, named by the display number, which the
    // next session may be given again.
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    g_setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), TRUE);
    g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
    // The test bus clears DISPLAY so that nothing autolaunches a bus on X; the programs need it back.
    const std::string display = g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "";
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    // The accessibility bus launcher is started by the session bus on demand.
    g_test_dbus_add_service_dir(bus_, "/usr/share/dbus-1/services");
    g_test_dbus_up(bus_);
    if (!display.empty()) g_setenv("DISPLAY", display.c_str(), TRUE);
    address_ = g_test_dbus_get_bus_address(bus_);
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (session) {
      GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                    "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
      if (reply) {
        const gchar* a11y = nullptr;
        g_variant_get(reply, "(&s)", &a11y);
        a11yAddress_ = a11y;
        g_variant_unref(reply);
      }
      g_object_unref(session);
    }
    g_clear_error(&error);
    g_setenv("AT_SPI_BUS_ADDRESS", a11yAddress_.c_str(), TRUE);
    atspi_init();
    waitForRegistry();
    startKeyring(home);
  }

  ~Session() {
    if (display_) {
      g_subprocess_force_exit(display_);
      g_subprocess_wait(display_, nullptr, nullptr);
      g_object_unref(display_);
    }
    if (keyring_) {
      g_subprocess_force_exit(keyring_);
      g_subprocess_wait(keyring_, nullptr, nullptr);
      g_object_unref(keyring_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  const std::string& address() const { return address_; }
  const std::string& a11yAddress() const { return a11yAddress_; }
  bool ready() const { return !a11yAddress_.empty(); }

 private:
  // A virtual display of this session's own: the accessibility bus and its registry are named by the
  // display, so sessions one after another (or beside each other) on a shared display disturb each other.
  void startDisplay() {
    int ends[2];
    if (pipe(ends) != 0) return;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    g_subprocess_launcher_take_fd(launcher, ends[1], 3);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                          "1920x1080x24", "-nolisten",  "tcp", nullptr};
    display_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
    std::string number;
    char c = 0;
    while (display_ && read(ends[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(ends[0]);
    if (!number.empty()) g_setenv("DISPLAY", (":" + number).c_str(), TRUE);
  }

  // The registry starts on the first call; on a busy machine that takes a while, and a program started
  // before it answers is never listed.
  static void waitForRegistry() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      AtspiAccessible* desktop = atspi_get_desktop(0);
      GError* error = nullptr;
      atspi_accessible_get_child_count(desktop, &error);
      // Readers after this one must see the programs that come later.
      atspi_accessible_clear_cache(desktop);
      g_object_unref(desktop);
      if (!error) return;
      g_error_free(error);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // gnome-keyring-daemon's secrets on this bus, with a login keyring of its own.
  void startKeyring(const fs::path& home) {
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "HOME", home.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", (home / "runtime").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    const char* argv[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                          nullptr};
    keyring_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
    if (!keyring_) return;
    // The login keyring is made with this password and left unlocked, so no prompt ever asks for one.
    GOutputStream* in = g_subprocess_get_stdin_pipe(keyring_);
    const char password[] = "window-tests";
    g_output_stream_write_all(in, password, sizeof password - 1, nullptr, nullptr, nullptr);
    g_output_stream_close(in, nullptr, nullptr);
  }

  GTestDBus* bus_ = nullptr;
  std::string address_, a11yAddress_;
  GSubprocess* keyring_ = nullptr;
  GSubprocess* display_ = nullptr;
};

// One run of the program, on the session, with a data folder of its own.
class Program {
 public:
  Program(const Session& session, const std::string& program, const fs::path& dataFolder,
          const std::map<std::string, std::string>& extra = {}) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", session.address().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "AT_SPI_BUS_ADDRESS", session.a11yAddress().c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "GDK_BACKEND", "x11", TRUE);
    g_subprocess_launcher_setenv(launcher, "ZELKO_DESK_DIR", dataFolder.c_str(), TRUE);
    g_subprocess_launcher_unsetenv(launcher, "NO_AT_BRIDGE");
    g_subprocess_launcher_unsetenv(launcher, "ZELKO_DESK_AGAIN");
    for (const auto& [key, value] : extra)
      g_subprocess_launcher_setenv(launcher, key.c_str(), value.c_str(), TRUE);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    const char* argv[] = {program.c_str(), nullptr};
    process_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
    if (process_) pid_ = static_cast<guint>(std::stoul(g_subprocess_get_identifier(process_)));
  }
  ~Program() { stop(); }

  void stop() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_clear_object(&process_);
    if (app_) g_clear_object(&app_);
  }
  bool running() const { return process_ != nullptr; }
  guint pid() const { return pid_; }

  // The program's resident memory now, in KiB.
  long rssKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

  // Looks again every 20 ms until `find` gives something or the time is up.
  static AtspiAccessible* poll(const std::function<AtspiAccessible*()>& find,
                               std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (AtspiAccessible* found = find()) return found;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
  }

  // The program's application node, once it has a window.
  AtspiAccessible* app() {
    if (app_) return app_;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    gint n = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < n && !app_; ++i) {
      AtspiAccessible* c = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (!c) continue;
      if (atspi_accessible_get_process_id(c, nullptr) == pid_ &&
          atspi_accessible_get_child_count(c, nullptr) > 0)
        app_ = c;
      else
        g_object_unref(c);
    }
    g_object_unref(desktop);
    return app_;
  }

  // The first node below the application that passes `test`, read afresh.
  AtspiAccessible* find(const std::function<bool(AtspiAccessible*)>& test) {
    AtspiAccessible* root = app();
    if (!root) return nullptr;
    atspi_accessible_clear_cache(root);
    return below(root, test);
  }

  // The window's frame is showing.
  AtspiAccessible* shownFrame() {
    return find([](AtspiAccessible* a) {
      if (atspi_accessible_get_role(a, nullptr) != ATSPI_ROLE_FRAME) return false;
      AtspiStateSet* states = atspi_accessible_get_state_set(a);
      const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
      if (states) g_object_unref(states);
      return showing;
    });
  }

  static AtspiAccessible* below(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& test) {
    if (test(node)) return ATSPI_ACCESSIBLE(g_object_ref(node));
    gint n = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < n; ++i) {
      AtspiAccessible* c = atspi_accessible_get_child_at_index(node, i, nullptr);
      if (!c) continue;
      AtspiAccessible* found = below(c, test);
      g_object_unref(c);
      if (found) return found;
    }
    return nullptr;
  }

  static std::function<bool(AtspiAccessible*)> withText(const std::string& words) {
    return [words](AtspiAccessible* a) { return nameOf(a) == words || textOf(a) == words; };
  }
  static std::function<bool(AtspiAccessible*)> withRole(AtspiRole role, const std::string& name) {
    return [role, name](AtspiAccessible* a) {
      return atspi_accessible_get_role(a, nullptr) == role && nameOf(a) == name;
    };
  }

  // A click in the middle of the node, as the pointer makes it.
  static bool click(AtspiAccessible* node) {
    AtspiComponent* component = atspi_accessible_get_component_iface(node);
    if (!component) return false;
    AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!box) return false;
    const glong x = box->x + box->width / 2, y = box->y + box->height / 2;
    g_free(box);
    return atspi_generate_mouse_event(x, y, "b1c", nullptr);
  }

  // Presses the node's first action ("click" for a button).
  static bool press(AtspiAccessible* node) {
    AtspiAction* action = atspi_accessible_get_action_iface(node);
    if (!action) return false;
    const bool done = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return done;
  }

  static void type(const std::string& text) {
    atspi_generate_keyboard_event(0, text.c_str(), ATSPI_KEY_STRING, nullptr);
  }
  static void enter() { atspi_generate_keyboard_event(0xff0d, nullptr, ATSPI_KEY_SYM, nullptr); }

 private:
  GSubprocess* process_ = nullptr;
  guint pid_ = 0;
  AtspiAccessible* app_ = nullptr;
};

// The screen as a PNG: the whole of it, or the part a node (the window's frame) covers.
inline bool screenshot(const fs::path& file, AtspiAccessible* within = nullptr) {
  static bool opened = gdk_init_check(nullptr, nullptr);
  if (!opened) return false;
  GdkWindow* root = gdk_get_default_root_window();
  gint x = 0, y = 0, width = gdk_window_get_width(root), height = gdk_window_get_height(root);
  if (within) {
    if (AtspiComponent* component = atspi_accessible_get_component_iface(within)) {
      if (AtspiRect* box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        if (box->width > 0 && box->height > 0) {
          x = std::max(0, box->x);
          y = std::max(0, box->y);
          width = std::min(box->width, width - x);
          height = std::min(box->height, height - y);
        }
        g_free(box);
      }
      g_object_unref(component);
    }
  }
  GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, x, y, width, height);
  if (!picture) return false;
  const bool saved = gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(picture);
  return saved;
}

}  // namespace desk_driver
