#include "base/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "base/failure.h"

namespace base {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw zelko::Failure(what + " " + path.string() + ": " + std::strerror(error));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string tempSuffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s = ".tmp-";
  for (int i = 0; i < 12; ++i)
    s += kChars[rng() % 36];
  return s;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, const std::filesystem::path& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Could not write", path, errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void syncFolder(const std::filesystem::path& folder) {
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) fail("Could not open folder", folder, errno);
  if (::fsync(dir.get()) != 0 && errno != EINVAL) fail("Could not sync folder", folder, errno);
}

}  // namespace

void writePrivateFile(const std::filesystem::path& path, ByteView contents) {
  const std::filesystem::path folder = path.parent_path();
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = path;
    temp += tempSuffix();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) fail("Could not create", temp, errno);
  }
  if (fd < 0) fail("Could not create", temp, EEXIST);
  Fd file(fd);
  try {
    // The umask may have taken bits away; it can never have added any, but be explicit about the mode.
    if (::fchmod(file.get(), 0600) != 0) fail("Could not protect", temp, errno);
    writeAll(file.get(), contents.data(), contents.size(), temp);
    if (::fsync(file.get()) != 0) fail("Could not sync", temp, errno);
    if (::close(file.release()) != 0) fail("Could not close", temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("Could not replace", path, errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  syncFolder(folder);
}

void writePrivateFile(const std::filesystem::path& path, std::string_view contents) {
  writePrivateFile(path, ByteView(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
}

void ensurePrivateFolder(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (status.type() == std::filesystem::file_type::symlink) {
    throw zelko::Failure("Refusing a link in place of the folder " + path.string());
  }
  if (status.type() == std::filesystem::file_type::not_found) {
    const auto parent = path.parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent)) ensurePrivateFolder(parent);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) fail("Could not create folder", path, errno);
  }
  Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) fail("Could not open folder", path, errno);
  if (::fchmod(dir.get(), 0700) != 0) fail("Could not protect folder", path, errno);
}

std::optional<Bytes> readFileBytes(const std::filesystem::path& path) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Could not open", path, errno);
  }
  Bytes out;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Could not read", path, errno);
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return out;
}

}  // namespace base
