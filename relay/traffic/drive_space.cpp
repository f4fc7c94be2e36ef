#include "relay/traffic/drive_space.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

namespace relay {

namespace fs = std::filesystem;

namespace {

std::optional<DriveSpace> read(const fs::path& folder, std::string mount) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  unsigned __int128 total = static_cast<unsigned __int128>(info.f_blocks) * info.f_frsize;
  unsigned __int128 free = static_cast<unsigned __int128>(info.f_bavail) * info.f_frsize;
  if (total > INT64_MAX || free > INT64_MAX) return std::nullopt;
  return DriveSpace{std::move(mount), static_cast<std::int64_t>(total), static_cast<std::int64_t>(free)};
}

std::string mountTable() {
  std::ifstream file("/proc/self/mounts");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The mount point that holds a folder: the longest mount point that is a prefix of its real path.
std::string mountOf(const fs::path& folder) {
  std::error_code error;
  auto real = fs::canonical(folder, error).string();
  if (error) return folder.string();
  std::string best = "/";
  for (const auto& mount : DriveSpace::mountsOf(mountTable())) {
    bool holds = real == mount || (real.compare(0, mount.size(), mount) == 0 &&
                                   (mount.back() == '/' || (real.size() > mount.size() && real[mount.size()] == '/')));
    if (holds && mount.size() >= best.size()) best = mount;
  }
  return best;
}

}  // namespace

std::optional<DriveSpace> DriveSpace::of(const fs::path& path) {
  fs::path at = path.empty() ? fs::path(".") : path;
  std::error_code error;
  while (!fs::is_directory(at, error)) {
    fs::path parent = at.parent_path();
    if (parent == at || parent.empty()) break;
    at = parent;
  }
  if (!fs::is_directory(at, error)) return std::nullopt;
  return read(at, mountOf(at));
}

std::vector<DriveSpace> DriveSpace::all() {
  std::vector<DriveSpace> out;
  for (const auto& mount : mountsOf(mountTable())) {
    if (!worthOffering(mount)) continue;
    if (auto reading = read(mount, mount)) out.push_back(std::move(*reading));
  }
  return out;
}

std::vector<std::string> DriveSpace::mountsOf(std::string_view table) {
  std::vector<std::string> out;
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mount;
    if (!(fields >> device >> mount) || mount.empty() || mount[0] != '/') continue;
    std::string plain;
    for (std::size_t i = 0; i < mount.size(); ++i) {
      if (mount[i] == '\\' && i + 3 < mount.size()) {
        int value = 0;
        bool octal = true;
        for (int k = 1; k <= 3; ++k) {
          char c = mount[i + k];
          if (c < '0' || c > '7') octal = false;
          value = value * 8 + (c - '0');
        }
        if (octal) {
          plain += static_cast<char>(value);
          i += 3;
          continue;
        }
      }
      plain += mount[i];
    }
    out.push_back(std::move(plain));
  }
  return out;
}

bool DriveSpace::worthOffering(std::string_view mount) {
  for (std::string_view prefix : {"/Volumes/", "/media/", "/mnt/", "/run/media/"})
    if (mount.substr(0, prefix.size()) == prefix) return true;
  return mount == "/" || mount == "/System/Volumes/Data";
}

std::string DriveSpace::toString() const {
  return mount + ": " + std::to_string(free) + " of " + std::to_string(total) + " free";
}

}  // namespace relay
