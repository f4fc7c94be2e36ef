#pragma once

#include <gio/gio.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "base/task.h"

namespace base {

// A GError turned into an exception, keeping its domain and code for callers that tell errors apart.
class GioError : public std::runtime_error {
 public:
  GioError(GQuark domain, int code, const std::string& message)
      : std::runtime_error(message), domain_(domain), code_(code) {}
  GQuark domain() const { return domain_; }
  int code() const { return code_; }
  bool matches(GQuark domain, int code) const { return domain_ == domain && code_ == code; }

 private:
  GQuark domain_;
  int code_;
};

// Throws GioError for a set error (and frees it); does nothing for null.
void throwIfError(GError* error);

// Awaits a GIO asynchronous call: `start` begins it with the given callback and data, `finish` turns the
// result into the value (calling the matching *_finish and throwIfError). A GCancellable passed to the
// start call ends the wait with G_IO_ERROR_CANCELLED as usual.
template <typename T>
Task<T> gioCall(const std::function<void(GAsyncReadyCallback, gpointer)>& start,
                std::function<T(GObject*, GAsyncResult*)> finish) {
  struct Pending {
    Completer<T> completer;
    std::function<T(GObject*, GAsyncResult*)> finish;
  };
  auto* pending = new Pending{Completer<T>(), std::move(finish)};
  Task<T> task = pending->completer.task();
  start(
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        try {
          if constexpr (std::is_void_v<T>) {
            p->finish(source, result);
            p->completer.complete();
          } else {
            p->completer.complete(p->finish(source, result));
          }
        } catch (...) {
          p->completer.completeError(std::current_exception());
        }
        delete p;
      },
      pending);
  return task;
}

}  // namespace base
