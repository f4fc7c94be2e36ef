#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/linked_map.h"
#include "base/task.h"

namespace core {

using SettingsMap = base::LinkedMap<std::string, std::string>;

// This computer's copy of the settings: one JSON object of texts, written whole or not at all and
// readable by the owner only. A file that cannot be read as settings is never overwritten: it is moved
// aside beside the original (kept for the user) and the store starts clean.
class SettingsFile : public std::enable_shared_from_this<SettingsFile> {
 public:
  static std::shared_ptr<SettingsFile> open(std::filesystem::path path);
  // This user's settings file: "zelko-doviridaz/settings.json" in the user's configuration folder.
  static std::filesystem::path defaultPath();

  // What the file holds; empty for a missing file or one that had to be moved aside.
  SettingsMap read();
  // Where the last unreadable file was moved; none when nothing was.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // False after an unreadable file could not be moved aside: the store then writes nothing, so as not to
  // overwrite it.
  bool writable() const { return writable_; }

  // Saves the settings off the UI event loop; saves asked while one runs are folded into one more.
  void save(const SettingsMap& settings);
  // Completes once every save asked so far is on disk (or has failed and been logged).
  base::Task<void> saved();

  // Keys that hold credentials: they belong in the secret store, never in this file in clear.
  static bool isSecretKey(const std::string& key);

 private:
  explicit SettingsFile(std::filesystem::path path) : path_(std::move(path)) {}
  void moveAside(const std::string& why);
  void startSave();

  std::filesystem::path path_;
  std::optional<std::filesystem::path> setAside_;
  bool writable_ = true;
  bool saving_ = false;
  std::optional<std::string> pending_;
  std::vector<base::Completer<void>> waiting_;
};

}  // namespace core
