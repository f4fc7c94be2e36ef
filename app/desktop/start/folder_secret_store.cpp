#include "app/desktop/start/folder_secret_store.h"

#include "base/bytes.h"
#include "crypto/sha256.h"

namespace desktop {

FolderSecretStore::FolderSecretStore(std::shared_ptr<SecretStore> inner, const std::filesystem::path& folder)
    : inner_(std::move(inner)), mark_(markOf(folder)) {}

std::string FolderSecretStore::markOf(const std::filesystem::path& folder) {
  const std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  const base::Bytes hash =
      crypto::sha256(base::ByteView(reinterpret_cast<const std::uint8_t*>(path.data()), path.size()));
  return "@" + base::toHex(base::ByteView(hash.data(), 8));
}

base::Task<std::optional<std::string>> FolderSecretStore::read(std::string account) {
  co_return co_await inner_->read(account + mark_);
}

base::Task<bool> FolderSecretStore::write(std::string account, std::string value) {
  co_return co_await inner_->write(account + mark_, std::move(value));
}

base::Task<void> FolderSecretStore::remove(std::string account) {
  co_await inner_->remove(account + mark_);
}

}  // namespace desktop
