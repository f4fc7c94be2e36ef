#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/task.h"

namespace core {

// Whether this process runs the desktop app: set by the entry before anything else, and again by the
// desktop start-up just before the main window shows.
bool onDesktop();
void setOnDesktop(bool on);

// The services the entry hands over to. One that does not exist yet leaves its entry empty: no HTTP
// overrides are installed (the app opens no HTTP connection of its own yet), and a missing start-up or
// conversation window fails the entry with a sentence.
struct EntrySeams {
  std::function<void()> installHttpOverrides;  // every later HTTP connection goes the chosen way out
  std::function<base::Task<void>()> desktopMain;
  std::function<base::Task<void>(std::vector<std::string>)> runBubble;
};
EntrySeams& entrySeams();

// The app's default entry: completes when the desktop start-up completes.
base::Task<void> appMain();
// The entry of the separate window that shows one conversation.
base::Task<void> bubbleMain(std::vector<std::string> arguments);

}  // namespace core
