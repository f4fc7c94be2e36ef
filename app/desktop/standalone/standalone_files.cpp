#include "app/desktop/standalone/standalone_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/desktop/store/private_files.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/log.h"
#include "base/private_file.h"
#include "base/text.h"

namespace desktop {
namespace fs = std::filesystem;
namespace {

constexpr const char* kMisplaced = "Library/Application Support/Zelko Doviridaz";

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool ownedAndClosed(int fd, bool folder) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The system's temporary folder is shared by every user: anyone could have made the misplaced folder
// there. It is trusted only when every folder below the temporary folder is a real folder (no link) of
// this user that nobody else may write to; it is walked by handles, so nothing can be swapped in between.
Fd openMisplaced(const fs::path& systemTemp) {
  Fd fd(::open(systemTemp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return Fd();
  for (const fs::path& part : fs::path(kMisplaced)) {
    Fd next(::openat(fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) return Fd();
    if (!ownedAndClosed(next.get(), true)) {
      base::log::info("standalone", "the misplaced store folder is not the user's own; it is left alone");
      return Fd();
    }
    fd = std::move(next);
  }
  return fd;
}

// The text of a file in the trusted folder; none when it is missing, a link, another user's or writable
// by others. Read errors throw.
std::optional<std::string> readMisplaced(int folder, const char* name) {
  Fd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT || errno == ELOOP) return std::nullopt;
    throw zelko::Failure(std::string("Could not read the earlier store's ") + name + ": " +
                         std::strerror(errno));
  }
  if (!ownedAndClosed(fd.get(), false)) return std::nullopt;
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw zelko::Failure(std::string("Could not read the earlier store's ") + name + ": " +
                           std::strerror(errno));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

std::optional<std::string> readText(const fs::path& file) {
  const auto bytes = base::readFileBytes(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool allOf(std::string_view text, bool (*ok)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), ok);
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool lowerWord(char c) {
  return (c >= 'a' && c <= 'z') || digit(c) || c == '_';
}
bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || digit(c);
}

// What a write leaves behind when it is stopped between its two steps: ".new" of earlier builds, or the
// fresh temporary name of a private write (".tmp-" and twelve letters or digits).
bool writeLeftover(std::string_view rest) {
  if (rest == ".new") return true;
  return rest.size() == 17 && rest.starts_with(".tmp-") && allOf(rest.substr(5), lowerOrDigit);
}

}  // namespace

StandaloneFiles::StandaloneFiles(fs::path folder, std::shared_ptr<SecretStore> keys, fs::path systemTemp)
    : folder_(std::move(folder)), keys_(std::move(keys)), systemTemp_(std::move(systemTemp)) {}

fs::path StandaloneFiles::misplaced() const {
  return systemTemp_ / kMisplaced;
}

std::string StandaloneFiles::cleanName(const std::string& name) {
  std::string clean;
  for (char c : name)
    if (lowerWord(c)) clean += c;
  return clean;
}

bool StandaloneFiles::wipes(const std::string& name) {
  const std::string_view n = name;
  const auto leftoverOrNone = [](std::string_view rest) { return rest.empty() || writeLeftover(rest); };
  if (n.starts_with(kState)) {
    const std::string_view rest = n.substr(std::strlen(kState));
    if (rest.starts_with(".unreadable-")) return allOf(rest.substr(12), digit);
    return leftoverOrNone(rest);
  }
  if (n.starts_with(kIdentity)) return leftoverOrNone(n.substr(std::strlen(kIdentity)));
  if (n.starts_with(kSecretNames)) return leftoverOrNone(n.substr(std::strlen(kSecretNames)));
  if (n.starts_with("secret-")) {
    const std::string_view rest = n.substr(7);
    const auto key = rest.find(".key");
    if (key == std::string_view::npos || !allOf(rest.substr(0, key), lowerWord)) return false;
    return leftoverOrNone(rest.substr(key + 4));
  }
  return false;
}

fs::path StandaloneFiles::secretFile(const std::string& name) const {
  return folder_ / ("secret-" + cleanName(name) + ".key");
}

void StandaloneFiles::open() {
  const fs::path misplacedFolder = misplaced();
  if (!fs::exists(folder_ / kState) && misplacedFolder.lexically_normal() != folder_.lexically_normal()) {
    if (Fd from = openMisplaced(systemTemp_)) {
      fs::create_directories(folder_);
      for (const char* name : {kState, kIdentity})
        if (auto text = readMisplaced(from.get(), name)) PrivateFiles::writeSync(folder_ / name, *text);
    }
  }
  fs::create_directories(folder_);
}

std::optional<std::string> StandaloneFiles::readState() const {
  return readText(folder_ / kState);
}

void StandaloneFiles::writeState(const std::string& text) const {
  PrivateFiles::writeSync(folder_ / kState, text);
}

std::optional<fs::path> StandaloneFiles::unreadableState() const {
  const fs::path from = folder_ / kState;
  if (!fs::exists(fs::symlink_status(from))) return std::nullopt;
  std::int64_t stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // Never over another file that was set aside: each keeps what could not be read, for the user to recover.
  for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
    fs::path to = from;
    to += ".unreadable-" + std::to_string(stamp);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
    // A file system without the no-replace rename: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) != 0) break;
      return to;
    }
    if (errno != EEXIST) break;
  }
  throw zelko::Failure("Could not set the unreadable store aside: " + std::string(std::strerror(errno)));
}

base::Task<std::optional<std::string>> StandaloneFiles::keyRead(std::string account) {
  if (!keys_) co_return std::nullopt;
  try {
    co_return co_await keys_->read(std::move(account));
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<bool> StandaloneFiles::keyWrite(std::string account, std::string value) {
  if (!keys_) co_return false;
  try {
    co_return co_await keys_->write(std::move(account), std::move(value));
  } catch (...) {
    co_return false;
  }
}

base::Task<void> StandaloneFiles::keyDelete(std::string account) {
  if (!keys_) co_return;
  try {
    co_await keys_->remove(std::move(account));
  } catch (...) {
  }
}

base::Task<std::optional<std::string>> StandaloneFiles::readIdentity() {
  std::string account = kIdentityAccount;
  std::optional<std::string> kept = co_await keyRead(std::move(account));
  if (kept) co_return kept;
  std::optional<std::string> text = readText(folder_ / kIdentity);
  if (!text) co_return std::nullopt;
  co_return std::string(base::trimmed(*text));
}

base::Task<void> StandaloneFiles::writeIdentity(std::string text, bool imported) {
  std::string account = kIdentityAccount;
  const bool took = co_await keyWrite(std::move(account), text);
  const fs::path file = folder_ / kIdentity;
  if (!took) {
    PrivateFiles::writeSync(file, text);
  } else if (imported) {
    // The key store now holds the imported identity; a file of an older one must not come back instead.
    fs::remove(file);
  }
}

std::vector<std::string>& StandaloneFiles::names() {
  if (!names_) {
    names_.emplace();
    try {
      if (auto text = readText(folder_ / kSecretNames)) {
        const base::Json list = base::Json::parse(*text);
        if (list.is_array())
          for (const auto& item : list)
            names_->push_back(item.is_string() ? item.get<std::string>() : item.dump());
      }
    } catch (const std::exception&) {
      names_->clear();
    }
  }
  return *names_;
}

base::Task<std::optional<std::string>> StandaloneFiles::readSecret(std::string name) {
  std::string account = kSecretAccount + name;
  std::optional<std::string> kept = co_await keyRead(std::move(account));
  if (kept) co_return kept;
  co_return readText(secretFile(name));
}

base::Task<void> StandaloneFiles::writeSecret(std::string name, std::string value) {
  std::vector<std::string>& kept = names();
  if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
    kept.push_back(name);
    try {
      PrivateFiles::writeSync(folder_ / kSecretNames, base::Json(kept).dump());
    } catch (const std::exception& e) {
      // Only the wipe reads the list, to clear key store entries; the secret itself is kept below.
      base::log::warning("standalone", std::string("secret names not written: ") + e.what());
    }
  }
  std::string account = kSecretAccount + name;
  const bool took = co_await keyWrite(std::move(account), value);
  if (!took) PrivateFiles::writeSync(secretFile(name), value);
}

base::Task<void> StandaloneFiles::deleteSecret(std::string name) {
  std::string account = kSecretAccount + name;
  co_await keyDelete(std::move(account));
  fs::remove(secretFile(name));
}

base::Task<void> StandaloneFiles::wipe() {
  std::string identity = kIdentityAccount;
  co_await keyDelete(std::move(identity));
  const std::vector<std::string> kept = names();
  for (const std::string& name : kept) {
    std::string account = kSecretAccount + name;
    co_await keyDelete(std::move(account));
  }
  names_.emplace();
  std::error_code error;
  if (fs::is_directory(folder_, error)) {
    std::vector<fs::path> doomed;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::error_code kind;
      if (entry.is_regular_file(kind) && wipes(entry.path().filename().string()))
        doomed.push_back(entry.path());
    }
    for (const fs::path& file : doomed)
      fs::remove(file);
  }
  if (misplaced().lexically_normal() != folder_.lexically_normal()) {
    if (Fd from = openMisplaced(systemTemp_))
      for (const char* name : {kState, kIdentity})
        if (::unlinkat(from.get(), name, 0) != 0 && errno != ENOENT)
          base::log::warning("standalone",
                             std::string("the earlier store's file stays: ") + std::strerror(errno));
  }
}

}  // namespace desktop
