#include "app/net/tunnel/tunnel.h"

#include <algorithm>
#include <cctype>

namespace net {
namespace {

bool isOnion(const std::string& s) {
  constexpr std::string_view kSuffix = ".onion";
  if (s.size() != 56 + kSuffix.size() || s.compare(56, kSuffix.size(), kSuffix) != 0) return false;
  return std::all_of(s.begin(), s.begin() + 56,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'); });
}

}  // namespace

Tunnel& Tunnel::instance() {
  static Tunnel* tunnel = new Tunnel;
  return *tunnel;
}

void Tunnel::learnOnion(const std::string& host, const std::string& onion) {
  std::string h = host;
  for (char& c : h)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (h.empty() || h.ends_with(".onion") || !isOnion(onion)) return;
  auto it = onions_.find(h);
  if (it != onions_.end() && it->second == onion) return;
  onions_[h] = onion;
  if (keeper_) keeper_(onions_);
}

}  // namespace net
