#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace relay {

// One reading of a mounted file system: its mount point, total bytes and the bytes available to the relay.
// Read with statvfs(3) rather than an outside program.
struct DriveSpace {
  std::string mount;
  std::int64_t total = 0;
  std::int64_t free = 0;

  // The drive that holds the path, measured at its nearest existing folder; nullopt when it cannot be read.
  static std::optional<DriveSpace> of(const std::filesystem::path& path);
  // The drives worth offering as a place for the relay's data, in mount order.
  static std::vector<DriveSpace> all();

  // Mount points of a mount table in the /proc/self/mounts form, with its octal escapes undone.
  static std::vector<std::string> mountsOf(std::string_view table);
  static bool worthOffering(std::string_view mount);
  // Nearly full: at most 5% free.
  bool low() const { return static_cast<double>(free) <= static_cast<double>(total) * 0.05; }
  std::string toString() const;
};

}  // namespace relay
