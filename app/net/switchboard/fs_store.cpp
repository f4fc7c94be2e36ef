#include "app/net/switchboard/fs_store.h"

namespace net {

base::Task<std::optional<std::string>> MemoryFsStore::read(std::string key) {
  auto it = values_.find(key);
  if (it == values_.end()) co_return std::nullopt;
  co_return it->second;
}

base::Task<void> MemoryFsStore::write(std::string key, std::string value) {
  ++writes_;
  values_[key] = std::move(value);
  co_return;
}

base::Task<std::optional<std::string>> ChoiceFsStore::read(std::string key) {
  co_return settings_.choice(key, "");
}

base::Task<void> ChoiceFsStore::write(std::string key, std::string value) {
  settings_.keep(key, value);
  co_return;
}

}  // namespace net
