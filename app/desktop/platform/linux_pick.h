#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/desktop/platform/program_runner.h"

namespace desktop {

// The file chooser: zenity, else kdialog when zenity is not installed. A chooser that ran and was
// cancelled answers an empty list without trying the other. Only lines naming existing files are kept,
// at most `most`, in the chooser's order.
base::Task<std::vector<std::string>> linuxPick(ProgramRunner& programs, std::size_t most = 50,
                                               bool pictures = false);

// The two candidate commands, in the order they are tried.
std::vector<std::vector<std::string>> linuxPickCommands(bool pictures);

}  // namespace desktop
