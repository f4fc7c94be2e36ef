#include "app/core/state/run_aside.h"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"

namespace core {
namespace {

TEST(RunAsideTest, ResultComesBackToTheCaller) {
  std::vector<int> input = {1, 2, 3};
  auto work = [input] {
    int sum = 0;
    for (int n : input)
      sum += n;
    return std::to_string(sum);
  };
  auto result = runAside(work);
  input.push_back(100);  // the worker has its own copy
  EXPECT_EQ(base::runUntilDone(result), "6");
}

TEST(RunAsideTest, FutureResultIsWaitedForOnTheWorker) {
  const auto caller = std::this_thread::get_id();
  auto work = [caller] {
    return std::async(std::launch::deferred, [caller] { return std::this_thread::get_id() != caller; });
  };
  EXPECT_TRUE(base::runUntilDone(runAside(work)));
}

TEST(RunAsideTest, FailureReachesTheCallerWithTheSameError) {
  auto work = []() -> int { throw zelko::Failure("The invitation could not be opened."); };
  auto result = runAside(work);
  base::runUntil([&] { return result.isDone(); });
  try {
    result.result();
    FAIL() << "no error";
  } catch (const zelko::Failure& e) {
    EXPECT_STREQ(e.what(), "The invitation could not be opened.");
  }
}

TEST(RunAsideTest, CallsRunSideBySide) {
  // Each work waits until the other has started: they finish only if they run at the same time.
  auto both = std::make_shared<std::latch>(2);
  auto work = [both] {
    both->arrive_and_wait();
    return true;
  };
  auto first = runAside(work);
  auto second = runAside(work);
  EXPECT_TRUE(base::runUntilDone(first));
  EXPECT_TRUE(base::runUntilDone(second));
}

}  // namespace
}  // namespace core
