#include "base/main_loop.h"

#include <glib.h>

#include <deque>
#include <mutex>

namespace base {
namespace {

// One source carries every posted job, so work posted in one order runs in that order.
struct Dispatcher {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  GMainContext* context = nullptr;
  GSource* source = nullptr;
};

Dispatcher& dispatcher();

gboolean prepare(GSource*, gint* timeout) {
  *timeout = -1;
  Dispatcher& d = dispatcher();
  std::lock_guard lock(d.mutex);
  return !d.queue.empty();
}

gboolean check(GSource*) {
  Dispatcher& d = dispatcher();
  std::lock_guard lock(d.mutex);
  return !d.queue.empty();
}

gboolean dispatch(GSource*, GSourceFunc, gpointer) {
  Dispatcher& d = dispatcher();
  // Only the jobs present now: work posted by these jobs runs on a later turn, after other sources.
  std::size_t count;
  {
    std::lock_guard lock(d.mutex);
    count = d.queue.size();
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::function<void()> job;
    {
      std::lock_guard lock(d.mutex);
      if (d.queue.empty()) break;
      job = std::move(d.queue.front());
      d.queue.pop_front();
    }
    job();
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs kFuncs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

Dispatcher& dispatcher() {
  static Dispatcher* d = [] {
    auto* created = new Dispatcher;
    created->context = g_main_context_default();
    created->source = g_source_new(&kFuncs, sizeof(GSource));
    g_source_set_priority(created->source, G_PRIORITY_DEFAULT);
    g_source_set_name(created->source, "base::post");
    g_source_attach(created->source, created->context);
    return created;
  }();
  return *d;
}

}  // namespace

void post(std::function<void()> work) {
  Dispatcher& d = dispatcher();
  {
    std::lock_guard lock(d.mutex);
    d.queue.push_back(std::move(work));
  }
  // The loop's own thread, posting from inside a turn, finds the job when the next turn prepares, before it
  // would wait; only another thread needs to wake it. Each wake-up is a write to the loop's event descriptor
  // and one more turn, and a message's round trip posted about a hundred of them.
  if (!g_main_context_is_owner(d.context)) g_main_context_wakeup(d.context);
}

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  GMainContext* context = dispatcher().context;
  const gint64 deadline = g_get_monotonic_time() + std::chrono::microseconds(limit).count();
  bool timedOut = false;
  const guint timer = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  while (!done()) {
    if (timedOut || g_get_monotonic_time() >= deadline) break;
    g_main_context_iteration(context, TRUE);
  }
  if (!timedOut) g_source_remove(timer);
  return done();
}

void drain() {
  GMainContext* context = dispatcher().context;
  // A bounded number of turns: a job that keeps posting itself must not hang the caller.
  for (int i = 0; i < 100000 && g_main_context_iteration(context, FALSE); ++i) {
  }
}

}  // namespace base
