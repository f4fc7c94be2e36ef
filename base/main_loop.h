#pragma once

#include <chrono>
#include <functional>

namespace base {

// All app state lives on one GLib main context (the process's default one, which GTK runs). post() queues
// work to run there in order; it may be called from any thread and never runs the work inside the caller.
void post(std::function<void()> work);

// Runs the main context until `done` holds or `limit` passes; true when `done` held. For programs without
// GTK's loop and for tests.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs everything already runnable (posted work, ready sources) without blocking.
void drain();

}  // namespace base
