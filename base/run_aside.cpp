#include "base/run_aside.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace base::detail {
namespace {

class Pool {
 public:
  Pool() {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] { work(); });
  }

  void submit(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      // Work handed over while the process ends would run against torn-down libraries; it is dropped.
      if (stopping_) return;
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Drops the jobs that have not started and waits for the running ones to end.
  void stop() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& thread : threads_)
      if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& pool() {
  // Never destroyed, so a late submit still finds it. Jobs hash and seal with libcrypto, which tears itself
  // down at exit: starting it first puts its teardown after ours (exit handlers run in reverse), so a job a
  // caller stopped waiting for ends before libcrypto goes rather than racing it.
  static Pool* created = [] {
    OPENSSL_init_crypto(0, nullptr);
    auto* made = new Pool;
    std::atexit([] { pool().stop(); });
    return made;
  }();
  return *created;
}

}  // namespace

void submitAside(std::function<void()> job) {
  pool().submit(std::move(job));
}

}  // namespace base::detail
