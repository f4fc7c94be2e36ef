#include "engine/project.h"

#include <system_error>

namespace engine {

Project::Project() : modulePath_(programFolder() / "lib" / "libzelko_app.so") {}

std::filesystem::path Project::programFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace engine
