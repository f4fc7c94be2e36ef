#include "app/desktop/platform/gio_program_runner.h"

#include <gio/gio.h>

#include "base/gio_task.h"

namespace desktop {
namespace {

struct Communicated {
  std::string output;
};

}  // namespace

base::Task<ProgramResult> GioProgramRunner::run(std::vector<std::string> command) {
  ProgramResult result;
  if (command.empty()) co_return result;
  // Looked up on PATH only; a bare name never resolves to a file in the working folder.
  gchar* found = g_find_program_in_path(command[0].c_str());
  if (!found || !g_path_is_absolute(found)) {
    g_free(found);
    co_return result;
  }
  std::vector<const gchar*> argv;
  argv.push_back(found);
  for (std::size_t i = 1; i < command.size(); ++i)
    argv.push_back(command[i].c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(
      argv.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error);
  g_free(found);
  if (!process) {
    g_clear_error(&error);
    co_return result;
  }
  result.started = true;
  try {
    result.output = co_await base::gioCall<std::string>(
        [process](GAsyncReadyCallback done, gpointer data) {
          g_subprocess_communicate_async(process, nullptr, nullptr, done, data);
        },
        [](GObject* source, GAsyncResult* async) {
          GBytes* out = nullptr;
          GError* failure = nullptr;
          g_subprocess_communicate_finish(G_SUBPROCESS(source), async, &out, nullptr, &failure);
          base::throwIfError(failure);
          std::string text;
          if (out) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(out, &size));
            text.assign(data ? data : "", size);
            g_bytes_unref(out);
          }
          return text;
        });
  } catch (...) {
    g_object_unref(process);
    co_return result;
  }
  result.exitCode = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  g_object_unref(process);
  co_return result;
}

}  // namespace desktop
