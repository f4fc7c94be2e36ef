#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "app/net/sealing/fs_store.h"
#include "base/task.h"

namespace net {

class MemoryFsStore : public FsStore {
 public:
  base::Task<std::optional<std::string>> read(std::string key) override;
  base::Task<void> write(std::string key, std::string value) override;
  std::size_t writes() const { return writes_; }

 private:
  std::map<std::string, std::string> values_;
  std::size_t writes_ = 0;
};

// The app's settings, as far as the network's stores need them.
class SettingsKeeper {
 public:
  virtual ~SettingsKeeper() = default;
  virtual std::string choice(const std::string& key, const std::string& fallback) const = 0;
  // Stores without telling the settings' listeners.
  virtual void keep(const std::string& key, const std::string& value) = 0;
};

// The platform's secret store.
class SecretKeeper {
 public:
  virtual ~SecretKeeper() = default;
  virtual base::Task<std::optional<std::string>> secretRead(std::string name) = 0;
  virtual base::Task<void> secretKeep(std::string name, std::string value) = 0;
};

class ChoiceFsStore : public FsStore {
 public:
  explicit ChoiceFsStore(SettingsKeeper& settings) : settings_(settings) {}
  base::Task<std::optional<std::string>> read(std::string key) override;
  base::Task<void> write(std::string key, std::string value) override;

 private:
  SettingsKeeper& settings_;
};

class SecretFsStore : public FsStore {
 public:
  explicit SecretFsStore(SecretKeeper& secrets) : secrets_(secrets) {}
  base::Task<std::optional<std::string>> read(std::string key) override { return secrets_.secretRead(std::move(key)); }
  base::Task<void> write(std::string key, std::string value) override {
    return secrets_.secretKeep(std::move(key), std::move(value));
  }

 private:
  SecretKeeper& secrets_;
};

}  // namespace net
