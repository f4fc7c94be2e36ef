#include "app/core/state/app_entry.h"

#include "base/failure.h"

namespace core {
namespace {

bool desktop = false;

}  // namespace

bool onDesktop() {
  return desktop;
}

void setOnDesktop(bool on) {
  desktop = on;
}

EntrySeams& entrySeams() {
  static EntrySeams* seams = new EntrySeams;
  return *seams;
}

base::Task<void> appMain() {
  setOnDesktop(true);
  if (entrySeams().installHttpOverrides) entrySeams().installHttpOverrides();
  if (!entrySeams().desktopMain) throw zelko::Failure("This build has no desktop start-up.");
  co_await entrySeams().desktopMain();
}

base::Task<void> bubbleMain(std::vector<std::string> arguments) {
  if (!entrySeams().runBubble) throw zelko::Failure("This build has no conversation window.");
  co_await entrySeams().runBubble(std::move(arguments));
}

}  // namespace core
