#include "base/task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/gio_task.h"
#include "base/log.h"
#include "base/run_aside.h"

namespace base {
namespace {

Task<int> twice(Task<int> input) {
  co_return 2 * co_await input;
}

Task<void> fails() {
  throw std::runtime_error("boom");
  co_return;
}

TEST(Task, StartsAtOnceAndResumesAwaitersOnLaterTurns) {
  std::vector<std::string> steps;
  Completer<int> source;
  auto body = [&](Task<int> t) -> Task<int> {
    steps.push_back("started");
    int v = co_await t;
    steps.push_back("resumed");
    co_return v + 1;
  };
  Task<int> task = body(source.task());
  EXPECT_EQ(steps, std::vector<std::string>{"started"});

  source.complete(41);
  // Completing never runs the awaiter inside the completer's stack frame.
  EXPECT_EQ(steps.size(), 1u);
  EXPECT_EQ(runUntilDone(task), 42);
  EXPECT_EQ(steps.back(), "resumed");
}

TEST(Task, ManyAwaitersShareOneResultAndEachGetsTheError) {
  Completer<int> c;
  Task<int> shared = c.task();
  Task<int> a = twice(shared);
  Task<int> b = twice(shared);
  c.complete(5);
  EXPECT_EQ(runUntilDone(a), 10);
  EXPECT_EQ(runUntilDone(b), 10);

  Completer<int> bad;
  Task<int> x = twice(bad.task());
  Task<int> y = twice(bad.task());
  bad.completeError(std::runtime_error("no"));
  runUntil([&] { return x.isDone() && y.isDone(); });
  EXPECT_THROW(x.result(), std::runtime_error);
  EXPECT_THROW(y.result(), std::runtime_error);
  EXPECT_THROW(c.complete(1), std::logic_error);
}

TEST(Task, AnErrorNobodyAwaitedIsLoggedButCancellationIsNot) {
  std::vector<std::string> lines;
  log::setSink([&](log::Level, std::string_view, std::string_view line) { lines.emplace_back(line); });
  { fails(); }
  {
    Completer<void> c;
    c.completeError(Cancelled());
  }
  {
    Task<void> awaited = fails();
    EXPECT_THROW(runUntilDone(awaited), std::runtime_error);
  }
  log::setSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

struct Owner {
  Lifetime lifetime;
  int resumed = 0;
  Task<void> work(Task<void> gate, bool& unwound) {
    co_await boundTo(lifetime);
    struct Flag {
      bool& f;
      ~Flag() { f = true; }
    } flag{unwound};
    co_await gate;
    ++resumed;  // must never run once the owner is gone
  }
};

TEST(Task, AGoneOwnerIsNeverResumed) {
  Completer<void> gate;
  bool unwound = false;
  auto owner = std::make_unique<Owner>();
  int* resumed = &owner->resumed;
  int resumedAfter = 0;
  Task<void> task = owner->work(gate.task(), unwound);
  owner->lifetime.renew();  // the owner's work is void from now on, as if it were destroyed
  gate.complete();
  runUntil([&] { return task.isDone(); });
  resumedAfter = *resumed;
  EXPECT_EQ(resumedAfter, 0);
  EXPECT_TRUE(unwound);
  EXPECT_THROW(task.result(), Cancelled);

  // Bound to a living owner, the same coroutine runs through.
  Completer<void> open;
  Task<void> ok = owner->work(open.task(), unwound);
  open.complete();
  runUntilDone(ok);
  EXPECT_EQ(owner->resumed, 1);
}

TEST(Task, SleepAndTimeoutFollowTheFakeClock) {
  FakeClock clock;
  Completer<int> slow;
  Task<int> raced = timeout(slow.task(), Millis(500), clock);
  auto sleeper = [&]() -> Task<int> {
    co_await sleep(Millis(300), clock);
    co_await sleep(Millis(300), clock);
    co_return 7;
  };
  Task<int> sleeping = sleeper();
  clock.advance(Millis(499));
  EXPECT_FALSE(raced.isDone());
  EXPECT_FALSE(sleeping.isDone());
  clock.advance(Millis(1));
  ASSERT_TRUE(raced.isDone());
  EXPECT_THROW(raced.result(), TimeoutError);
  clock.advance(Millis(100));
  ASSERT_TRUE(sleeping.isDone());
  EXPECT_EQ(sleeping.result(), 7);

  Completer<int> quick;
  Task<int> inTime = timeout(quick.task(), Millis(500), clock);
  quick.complete(3);
  drain();
  EXPECT_EQ(inTime.result(), 3);
  EXPECT_EQ(clock.pendingTimers(), 0u);  // the race's timer went with it
}

TEST(Task, RunAsideComesBackOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id workedOn;
  auto job = [&]() -> Task<long> {
    long sum = co_await runAside([&] {
      workedOn = std::this_thread::get_id();
      long s = 0;
      for (long i = 1; i <= 1000; ++i)
        s += i;
      return s;
    });
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    co_return sum;
  };
  EXPECT_EQ(runUntilDone(job()), 500500);
  EXPECT_NE(workedOn, mainThread);

  Task<int> broken = runAside([]() -> int { throw std::invalid_argument("bad"); });
  EXPECT_THROW(runUntilDone(broken), std::invalid_argument);
}

TEST(Task, GioCallsAreAwaitable) {
  const auto path = std::filesystem::temp_directory_path() / ("zk-gio-" + std::to_string(::getpid()));
  std::ofstream(path) << "hello";
  auto load = [](std::string p) -> Task<std::string> {
    GFile* file = g_file_new_for_path(p.c_str());
    std::string text = co_await gioCall<std::string>(
        [file](GAsyncReadyCallback cb, gpointer data) {
          g_file_load_contents_async(file, nullptr, cb, data);
        },
        [](GObject* source, GAsyncResult* result) {
          char* contents = nullptr;
          gsize size = 0;
          GError* error = nullptr;
          g_file_load_contents_finish(G_FILE(source), result, &contents, &size, nullptr, &error);
          throwIfError(error);
          std::string s(contents, size);
          g_free(contents);
          return s;
        });
    g_object_unref(file);
    co_return text;
  };
  EXPECT_EQ(runUntilDone(load(path.string())), "hello");
  std::filesystem::remove(path);
  try {
    runUntilDone(load(path.string()));
    FAIL() << "a missing file must fail";
  } catch (const GioError& e) {
    EXPECT_TRUE(e.matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND));
  }
}

}  // namespace
}  // namespace base

namespace base {
namespace {

// A raced task that never ends must not keep itself alive through the race.
TEST(Task, ATimeoutDoesNotKeepANeverEndingTaskAlive) {
  FakeClock clock;
  std::weak_ptr<detail::State<int>> raced;
  Task<int> limited;
  {
    Completer<int> never;
    raced = never.task().state();
    limited = timeout(never.task(), Millis(10), clock);
  }
  clock.advance(Millis(10));
  EXPECT_THROW(limited.result(), TimeoutError);
  EXPECT_TRUE(raced.expired());

  // And a raced task that ends gives its value even when nothing else holds it any more.
  auto quick = []() -> Task<int> { co_return 5; };
  Task<int> inTime = timeout(quick(), Millis(10), clock);
  EXPECT_EQ(runUntilDone(inTime), 5);

  // Also when it ends later, after the race alone held it: its frame is gone before its waiters run.
  Completer<int> gate;
  auto later = [](Task<int> input) -> Task<int> { co_return co_await input; };
  Task<int> afterAWait = timeout(later(gate.task()), Millis(10), clock);
  gate.complete(7);
  EXPECT_EQ(runUntilDone(afterAWait, Millis(2000)), 7);
}

}  // namespace
}  // namespace base
