#include "app/net/switchboard/files_fs_store.h"

#include <cstdlib>

#include "base/private_file.h"
#include "base/run_aside.h"

namespace net {

namespace fs = std::filesystem;

namespace {

base::Task<void> done() {
  co_return;
}

base::Task<std::optional<fs::path>> ready(std::optional<fs::path> folder) {
  co_return folder;
}

base::Task<void> settled(base::Task<void> step) {
  try {
    co_await step;
  } catch (...) {
    // The chain goes on; the failed write's caller has its error.
  }
}

base::Task<void> writeAfter(base::Task<void> previous, base::Task<std::optional<fs::path>> folderTask,
                            std::string key, std::string value) {
  co_await settled(previous);
  std::optional<fs::path> folder = co_await folderTask;
  if (!folder) co_return;
  const fs::path target = *folder / FilesFsStore::fileName(key);
  auto work = [folder = *folder, target, value] {
    if (value.empty()) {
      std::error_code ignored;
      fs::remove(target, ignored);
      return;
    }
    base::ensurePrivateFolder(folder);
    base::writePrivateFile(target, std::string_view(value));
  };
  // Named before the wait: GCC 12 mishandles temporaries inside co_await expressions.
  base::Task<void> writing = base::runAside(std::move(work));
  co_await writing;
}

base::Task<std::optional<std::string>> readAfter(base::Task<void> previous,
                                                 base::Task<std::optional<fs::path>> folderTask, std::string key) {
  co_await settled(previous);
  std::optional<fs::path> folder = co_await folderTask;
  if (!folder) co_return std::nullopt;
  const fs::path target = *folder / FilesFsStore::fileName(key);
  auto work = [target]() -> std::optional<std::string> {
    auto bytes = base::readFileBytes(target);
    if (!bytes) return std::nullopt;
    return base::textOf(*bytes);
  };
  base::Task<std::optional<std::string>> reading = base::runAside(std::move(work));
  std::optional<std::string> text = co_await reading;
  co_return text;
}

}  // namespace

std::optional<fs::path> keptPathFor(const std::string& kind, const Environment& environment) {
  std::optional<std::string> base = environment("XDG_CACHE_HOME");
  if (!base) {
    auto home = environment("HOME");
    if (!home) return std::nullopt;
    base = *home + "/.cache";
  }
  if (base->empty()) return std::nullopt;
  return fs::path(*base + "/zelko-doviridaz/" + kind);
}

std::optional<fs::path> keptDir(const std::string& kind) {
  try {
    return keptPathFor(kind, [](const std::string& name) -> std::optional<std::string> {
      const char* v = std::getenv(name.c_str());
      if (!v) return std::nullopt;
      return std::string(v);
    });
  } catch (...) {
    return std::nullopt;
  }
}

FilesFsStore::FilesFsStore(std::optional<fs::path> folder) : FilesFsStore(ready(std::move(folder))) {}

FilesFsStore::FilesFsStore(base::Task<std::optional<fs::path>> folder) : folder_(std::move(folder)), chain_(done()) {}

std::string FilesFsStore::fileName(const std::string& key) {
  std::string name;
  bool onlyDots = true;
  for (char c : key) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    name += plain ? c : '_';
    onlyDots &= name.back() == '.';
  }
  if (name.empty() || onlyDots) name = "_" + name;
  return name;
}

base::Task<std::optional<std::string>> FilesFsStore::read(std::string key) {
  return readAfter(chain_, folder_, std::move(key));
}

base::Task<void> FilesFsStore::write(std::string key, std::string value) {
  base::Task<void> step = writeAfter(chain_, folder_, std::move(key), std::move(value));
  chain_ = settled(step);
  return step;
}

FilesFsStore routesFiles() {
  return FilesFsStore(keptDir("routes"));
}

FilesFsStore ledgerFiles() {
  return FilesFsStore(keptDir("ledger"));
}

}  // namespace net
