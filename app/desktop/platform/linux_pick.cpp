#include "app/desktop/platform/linux_pick.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/text.h"

namespace desktop {
namespace {

constexpr const char* kZenityFilter =
    "--file-filter=Pictures and videos | *.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp *.mp4 *.mov *.mkv "
    "*.webm";
constexpr const char* kKdialogFilter =
    "Pictures and videos (*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp *.mp4 *.mov *.mkv *.webm)";

}  // namespace

std::vector<std::vector<std::string>> linuxPickCommands(bool pictures) {
  std::vector<std::string> zenity{"zenity", "--file-selection", "--multiple", "--separator=\n",
                                  "--title=Choose files"};
  if (pictures) zenity.push_back(kZenityFilter);
  const char* home = std::getenv("HOME");
  std::vector<std::string> kdialog{"kdialog", "--getopenfilename", home ? home : "."};
  if (pictures) kdialog.push_back(kKdialogFilter);
  for (const char* argument : {"--multiple", "--separate-output", "--title", "Choose files"})
    kdialog.push_back(argument);
  return {zenity, kdialog};
}

base::Task<std::vector<std::string>> linuxPick(ProgramRunner& programs, std::size_t most, bool pictures) {
  std::vector<std::string> chosen;
  for (auto& command : linuxPickCommands(pictures)) {
    ProgramResult result;
    try {
      result = co_await programs.run(command);
    } catch (...) {
      co_return chosen;
    }
    if (!result.started) continue;
    if (result.exitCode != 0) co_return chosen;
    std::istringstream lines(result.output);
    std::string line;
    while (chosen.size() < most && std::getline(lines, line)) {
      line = std::string(base::trimmed(line));
      std::error_code ignored;
      if (!line.empty() && std::filesystem::is_regular_file(line, ignored)) chosen.push_back(line);
    }
    co_return chosen;
  }
  co_return chosen;
}

}  // namespace desktop
