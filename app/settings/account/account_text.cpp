#include "app/settings/account/account_text.h"

#include <vector>

namespace settings {

std::string shortAddress(const std::string& text) {
  // Counted in characters, not bytes: the ends are cut at character boundaries.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() < 14) return text;
  return text.substr(0, starts[6]) + "\u2026" + text.substr(starts[starts.size() - 4]);
}

std::string addressLines(const std::string& address) {
  const std::string rest = address.rfind("0x", 0) == 0 ? address.substr(2) : address;
  std::string out;
  for (std::size_t at = 0, group = 0; at < rest.size(); at += 10, ++group) {
    if (group > 0) out += group % 2 == 0 ? "\n" : " ";
    out += rest.substr(at, 10);
  }
  return out;
}

}  // namespace settings
