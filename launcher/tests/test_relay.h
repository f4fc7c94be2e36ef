#pragma once

// The relay the window tests' programs dial: the real zelko_relay on a free loopback port.

#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace desk_driver {

inline int freePort() {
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

// A local relay that keeps accounts and the username directory, its data in `data`; ended with the object,
// and by the kernel should the test die.
class Relay {
 public:
  explicit Relay(const std::filesystem::path& data) : port_(freePort()) {
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    const char* argv[] = {
        ZELKO_RELAY_PROGRAM, "--listen",        listen.c_str(), "--data", data.c_str(), "--name",
        listen.c_str(),      "--keep-accounts", nullptr};
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    g_subprocess_launcher_set_child_setup(
        launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    process_ = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
    g_object_unref(launcher);
    if (!process_) return;
    // Its first line says it listens; a relay that says nothing within 10 s did not start.
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(process_));
    struct Read {
      bool done = false;
      std::string line;
    } first;
    g_data_input_stream_read_line_async(
        out, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* into = static_cast<Read*>(data);
          char* line =
              g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
          into->line = line ? line : "";
          g_free(line);
          into->done = true;
        },
        &first);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!first.done && std::chrono::steady_clock::now() < until)
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!first.done) {
      // The read still holds `first`: the relay is ended, which finishes the read, before `first` goes.
      g_subprocess_force_exit(process_);
      while (!first.done)
        g_main_context_iteration(nullptr, TRUE);
    }
    listening_ = first.line.find("listening") != std::string::npos;
    g_object_unref(out);
  }
  ~Relay() {
    if (!process_) return;
    g_subprocess_force_exit(process_);
    g_subprocess_wait(process_, nullptr, nullptr);
    g_object_unref(process_);
  }
  bool listening() const { return listening_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/hub"; }

 private:
  int port_;
  GSubprocess* process_ = nullptr;
  bool listening_ = false;
};

}  // namespace desk_driver
