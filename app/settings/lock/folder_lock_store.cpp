#include "app/settings/lock/folder_lock_store.h"

#include "base/bytes.h"
#include "base/private_file.h"
#include "base/text.h"

namespace settings {
namespace {
constexpr const char* kKeyAccount = "app-lock";
constexpr const char* kInKeyStore = "keychain";
}  // namespace

FolderLockStore::FolderLockStore(std::filesystem::path folder, std::shared_ptr<desktop::SecretStore> keys)
    : folder_(std::move(folder)), keys_(std::move(keys)) {}

base::Task<std::optional<std::string>> FolderLockStore::read() {
  auto bytes = base::readFileBytes(file());
  if (!bytes) co_return std::nullopt;
  std::string text = base::textOf(*bytes);
  if (base::trimmed(text) == kInKeyStore) {
    auto kept = co_await keys_->read(kKeyAccount);
    co_return kept;
  }
  co_return text;
}

base::Task<void> FolderLockStore::write(std::string text) {
  if (text.empty()) {
    co_await keys_->remove(kKeyAccount);
    std::error_code ignored;
    std::filesystem::remove(file(), ignored);
    co_return;
  }
  base::ensurePrivateFolder(folder_);
  const bool inKeyStore = co_await keys_->write(kKeyAccount, text);
  base::writePrivateFile(file(), std::string_view(inKeyStore ? std::string(kInKeyStore) : text));
}

}  // namespace settings
