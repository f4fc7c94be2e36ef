#include "app/core/shell/initials.h"

#include <cctype>
#include <vector>

namespace core {

std::string initials(std::string_view name) {
  std::vector<char> firsts;
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && std::isspace(static_cast<unsigned char>(name[i])))
      ++i;
    if (i >= name.size()) break;
    char first = name[i];
    if (std::isalpha(static_cast<unsigned char>(first)) && static_cast<unsigned char>(first) < 0x80) {
      firsts.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(first))));
    }
    while (i < name.size() && !std::isspace(static_cast<unsigned char>(name[i])))
      ++i;
  }
  if (firsts.empty()) return {};
  if (firsts.size() == 1) return std::string(1, firsts[0]);
  return std::string{firsts.front(), firsts.back()};
}

std::string unreadBadgeText(int count, bool mention) {
  std::string text = mention ? "@" : "";
  if (count >= 1) text += count >= 100 ? "99+" : std::to_string(count);
  return text;
}

std::string unreadBadgeSpoken(int count, bool mention) {
  if (!mention) return unreadBadgeText(count, false);
  std::string text = "Mentions you";
  if (count >= 1) text += ", " + std::to_string(count) + " unread";
  return text;
}

}  // namespace core
