#include "corvel_icons/src/lucide_icon.h"

#include <algorithm>

namespace corvel_icons {

const LucideIcon* findLucideIcon(std::string_view name) {
  auto icons = lucideIcons();
  auto it = std::lower_bound(icons.begin(), icons.end(), name,
                             [](const LucideIcon& icon, std::string_view key) { return icon.name < key; });
  if (it == icons.end() || it->name != name) return nullptr;
  return &*it;
}

}  // namespace corvel_icons
