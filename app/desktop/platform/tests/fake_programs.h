#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace desktop::testing {

// A folder of small shell programs standing in for xdg-open, zenity and kdialog, put alone on PATH for
// the life of the object. Each program writes its arguments, one a line, to "<name>.args" beside it.
class FakePrograms {
 public:
  explicit FakePrograms(const std::string& label)
      : folder_(std::filesystem::temp_directory_path() /
                ("fake-programs-" + std::to_string(::getpid()) + "-" + label)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    ::setenv("PATH", folder_.c_str(), 1);
  }
  ~FakePrograms() {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  // `body` runs after the arguments are recorded.
  void add(const std::string& name, const std::string& body) {
    const auto file = folder_ / name;
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                        << body << "\n";
    ::chmod(file.c_str(), 0755);
  }
  bool ran(const std::string& name) const { return std::filesystem::exists(folder_ / (name + ".args")); }
  std::string argsOf(const std::string& name) const {
    std::ifstream in(folder_ / (name + ".args"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::string savedPath_;
};

}  // namespace desktop::testing
