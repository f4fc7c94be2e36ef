#include "app/desktop/platform/file_secret_store.h"

#include "base/bytes.h"
#include "base/private_file.h"

namespace desktop {

FileSecretStore::FileSecretStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FileSecretStore::fileOf(const std::string& account) const {
  return folder_ / ("key-" + base::toHex(base::bytesOf(account)));
}

base::Task<std::optional<std::string>> FileSecretStore::read(std::string account) {
  try {
    auto bytes = base::readFileBytes(fileOf(account));
    if (!bytes) co_return std::nullopt;
    co_return base::textOf(*bytes);
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<bool> FileSecretStore::write(std::string account, std::string value) {
  try {
    base::ensurePrivateFolder(folder_);
    base::writePrivateFile(fileOf(account), std::string_view(value));
    co_return true;
  } catch (...) {
    co_return false;
  }
}

base::Task<void> FileSecretStore::remove(std::string account) {
  std::error_code ignored;
  std::filesystem::remove(fileOf(account), ignored);
  co_return;
}

}  // namespace desktop
