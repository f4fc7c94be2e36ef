#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// What the engine runs: the application module and the arguments handed to its entry.
class Project {
 public:
  Project();

  const std::vector<std::string>& entryArguments() const { return entryArguments_; }
  void setEntryArguments(std::vector<std::string> arguments) { entryArguments_ = std::move(arguments); }

  // By default lib/libzelko_app.so beside the running program.
  const std::filesystem::path& modulePath() const { return modulePath_; }
  void setModulePath(std::filesystem::path path) { modulePath_ = std::move(path); }

  // The folder of the running program.
  static std::filesystem::path programFolder();

 private:
  std::vector<std::string> entryArguments_;
  std::filesystem::path modulePath_;
};

}  // namespace engine
