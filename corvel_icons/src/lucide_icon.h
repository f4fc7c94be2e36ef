#pragma once

#include <span>
#include <string_view>

namespace corvel_icons {

// One icon of the catalogue. Both path data texts describe filled areas in a 256 by 256 box: `path` is the
// icon's shape, `fill` the area the filled look tints beneath it (empty when the icon encloses nothing).
struct LucideIcon {
  std::string_view name;
  std::string_view fill;
  std::string_view path;
};

// Every icon, sorted by name.
std::span<const LucideIcon> lucideIcons();

// The icon of that name, or none.
const LucideIcon* findLucideIcon(std::string_view name);

}  // namespace corvel_icons
