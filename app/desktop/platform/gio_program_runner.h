#pragma once

#include "app/desktop/platform/program_runner.h"

namespace desktop {

// Finds the program on PATH and runs it as a GIO subprocess, collecting its standard output.
class GioProgramRunner : public ProgramRunner {
 public:
  base::Task<ProgramResult> run(std::vector<std::string> command) override;
};

}  // namespace desktop
