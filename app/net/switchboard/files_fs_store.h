#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/net/switchboard/fs_store.h"

namespace net {

using Environment = std::function<std::optional<std::string>(const std::string&)>;

// The folder of kept files of one kind ("routes", "ledger", "tor", "spaces") under the user's cache
// folder; nullopt when there is none. Not created here.
std::optional<std::filesystem::path> keptPathFor(const std::string& kind, const Environment& environment);
std::optional<std::filesystem::path> keptDir(const std::string& kind);

// One file per key in a folder, written whole or not at all, readable by the owner only (0600 files in
// 0700 folders). Writes run one after another; a read waits for the writes queued before it.
class FilesFsStore : public FsStore {
 public:
  explicit FilesFsStore(std::optional<std::filesystem::path> folder);
  explicit FilesFsStore(base::Task<std::optional<std::filesystem::path>> folder);

  base::Task<std::optional<std::string>> read(std::string key) override;
  base::Task<void> write(std::string key, std::string value) override;

  // The file name of a key: anything outside A-Z a-z 0-9 . _ - becomes "_", and a name that is empty
  // or only dots gets "_" in front, so no key can leave the folder.
  static std::string fileName(const std::string& key);

 private:
  base::Task<std::optional<std::filesystem::path>> folder_;
  base::Task<void> chain_;
};

FilesFsStore routesFiles();
FilesFsStore ledgerFiles();

}  // namespace net
