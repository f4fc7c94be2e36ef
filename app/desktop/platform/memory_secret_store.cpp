#include "app/desktop/platform/memory_secret_store.h"

namespace desktop {

base::Task<std::optional<std::string>> MemorySecretStore::read(std::string account) {
  if (refusing_) co_return std::nullopt;
  auto found = entries_.find(account);
  if (found == entries_.end()) co_return std::nullopt;
  co_return found->second;
}

base::Task<bool> MemorySecretStore::write(std::string account, std::string value) {
  if (refusing_) co_return false;
  entries_[account] = std::move(value);
  co_return true;
}

base::Task<void> MemorySecretStore::remove(std::string account) {
  if (!refusing_) entries_.erase(account);
  co_return;
}

}  // namespace desktop
