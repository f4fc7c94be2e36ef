#include "app/core/state/app_entry.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace core {
namespace {

class AppEntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    entrySeams() = EntrySeams{};
    setOnDesktop(false);
  }
};

TEST_F(AppEntryTest, MainMarksTheDesktopInstallsOverridesThenRunsTheStartUp) {
  std::vector<std::string> steps;
  entrySeams().installHttpOverrides = [&] {
    steps.push_back(onDesktop() ? "overrides on desktop" : "overrides");
  };
  auto startUp = [&]() -> base::Task<void> {
    steps.push_back("start-up");
    co_return;
  };
  entrySeams().desktopMain = startUp;
  base::runUntilDone(appMain());
  EXPECT_EQ(steps, (std::vector<std::string>{"overrides on desktop", "start-up"}));
}

TEST_F(AppEntryTest, FailuresOfTheStartUpSurfaceFromMain) {
  EXPECT_THROW(base::runUntilDone(appMain()), zelko::Failure);
  auto failing = []() -> base::Task<void> {
    throw zelko::Failure("The data folder cannot be made.");
    co_return;
  };
  entrySeams().desktopMain = failing;
  EXPECT_THROW(base::runUntilDone(appMain()), zelko::Failure);
}

TEST_F(AppEntryTest, BubbleMainHandsItsArgumentsOver) {
  EXPECT_THROW(base::runUntilDone(bubbleMain({"12"})), zelko::Failure);
  std::vector<std::string> got;
  auto run = [&](std::vector<std::string> arguments) -> base::Task<void> {
    got = std::move(arguments);
    co_return;
  };
  entrySeams().runBubble = run;
  base::runUntilDone(bubbleMain({"12", "x"}));
  EXPECT_EQ(got, (std::vector<std::string>{"12", "x"}));
}

}  // namespace
}  // namespace core
