#include "app/core/state/changelog.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace core {
namespace {

std::vector<std::int64_t> versionParts(std::string_view version) {
  version = version.substr(0, version.find('+'));
  std::vector<std::int64_t> parts;
  for (;;) {
    const auto dot = version.find('.');
    const std::string_view piece = version.substr(0, dot);
    std::int64_t number = -1;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    if (piece.empty() || error != std::errc{} || end != piece.data() + piece.size() || number < 0)
      number = -1;
    parts.push_back(number);
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

bool laterVersion(std::string_view a, std::string_view b) {
  const auto left = versionParts(a);
  const auto right = versionParts(b);
  const std::size_t n = std::max(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t x = i < left.size() ? left[i] : 0;
    const std::int64_t y = i < right.size() ? right[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

std::vector<ReleaseNotes> notesSince(std::string_view seen, int most) {
  std::vector<ReleaseNotes> out;
  for (const ReleaseNotes& notes : releaseNotes()) {
    if (static_cast<int>(out.size()) >= most) break;
    if (laterVersion(notes.version, seen) && !laterVersion(notes.version, kAppVersion)) out.push_back(notes);
  }
  return out;
}

}  // namespace core
