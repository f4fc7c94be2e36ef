#include "app/desktop/start/desk_peer.h"

#include <charconv>

#include "base/text.h"

namespace desktop {

std::optional<Peer> Peer::parse(std::string_view text) {
  text = base::trimmed(text);
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty() || portText.empty()) return std::nullopt;
  int port = 0;
  const auto [end, problem] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (problem != std::errc() || end != portText.data() + portText.size()) return std::nullopt;
  if (port < 1 || port > 65535) return std::nullopt;
  return Peer{std::string(host), port};
}

std::vector<Peer> peersFrom(std::string_view list) {
  std::vector<Peer> peers;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto comma = list.find(',', start);
    const auto item =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (auto peer = Peer::parse(item)) peers.push_back(*peer);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return peers;
}

}  // namespace desktop
