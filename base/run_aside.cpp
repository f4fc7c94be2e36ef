#include "base/run_aside.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace base::detail {
namespace {

class Pool {
 public:
  Pool() {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < n; ++i)
      std::thread([this] { work(); }).detach();
  }

  void submit(std::function<void()> job) {
    bool wake;
    {
      std::lock_guard lock(mutex_);
      // Work handed over while the process ends would run against torn-down libraries; it is dropped.
      if (stopping_) return;
      jobs_.push_back(std::move(job));
      queued_.store(jobs_.size(), std::memory_order_release);
      // A worker that is still watching for work takes the first job without being woken; further jobs
      // wake sleepers as before, so a burst still spreads over the threads.
      wake = !watching_ || jobs_.size() > 1;
    }
    if (wake) wake_.notify_one();
  }

  // Drops the jobs that have not started and waits for the running ones to end. The threads then stay
  // parked for the rest of the process.
  void stop() {
    std::deque<std::function<void()>> dropped;
    std::unique_lock lock(mutex_);
    stopping_ = true;
    dropped.swap(jobs_);
    queued_.store(0, std::memory_order_release);
    // A job that ends the process itself is the one running job not waited for.
    const int self = onWorker ? 1 : 0;
    idle_.wait(lock, [&] { return running_ <= self; });
  }

 private:
  void work() {
    onWorker = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (jobs_.empty() && !watching_ && !stopping_) watchForWork(lock);
      wake_.wait(lock, [this] { return !stopping_ && !jobs_.empty(); });
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.store(jobs_.size(), std::memory_order_release);
      ++running_;
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      --running_;
      idle_.notify_all();
    }
  }

  // One worker at a time stays awake for a short while after its job, watching the queue. Small jobs come
  // in chains (seal, then open the answer), and waking a parked thread costs more than the job itself.
  void watchForWork(std::unique_lock<std::mutex>& lock) {
    watching_ = true;
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + watchFor;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    lock.lock();
    watching_ = false;
  }

  static constexpr std::chrono::microseconds watchFor{1000};
  static inline thread_local bool onWorker = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  std::atomic<std::size_t> queued_{0};
  int running_ = 0;
  bool stopping_ = false;
  bool watching_ = false;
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
