#include "app/doviridaz/people/buddies_file.h"

#include "base/private_file.h"

namespace doviridaz {

void BuddiesFile::keep(const std::string& json) {
  if (path_.has_parent_path()) base::ensurePrivateFolder(path_.parent_path());
  base::writePrivateFile(path_, json);
}

std::optional<std::string> BuddiesFile::kept() {
  auto bytes = base::readFileBytes(path_);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace doviridaz
