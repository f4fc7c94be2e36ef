#pragma once

#include <string>
#include <vector>

#include "base/task.h"

namespace desktop {

// How an outside program (xdg-open, a file chooser) ended.
struct ProgramResult {
  // False when the program could not be started at all (not installed): callers then try another one.
  bool started = false;
  // The exit code; -1 when it was ended by a signal.
  int exitCode = -1;
  std::string output;
};

// Runs outside programs by name and argument list, never through a shell, so nothing in an argument is
// ever read as a command.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  virtual base::Task<ProgramResult> run(std::vector<std::string> command) = 0;
};

}  // namespace desktop
