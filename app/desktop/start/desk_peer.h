#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// A phone's address on the local network for the desktop link: a host and a port from 1 to 65535.
struct Peer {
  std::string host;
  int port = 0;

  // "host:port": the last ":" separates the port, the host is not empty, brackets around an IPv6 host go.
  static std::optional<Peer> parse(std::string_view text);
  std::string text() const { return host + ":" + std::to_string(port); }
  bool operator==(const Peer&) const = default;
};

// The peers of a comma-separated list; items that do not read as a peer are skipped.
std::vector<Peer> peersFrom(std::string_view list);

}  // namespace desktop
