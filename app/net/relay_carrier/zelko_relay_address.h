#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The address of a relay hosted in someone's app: "zelko-relay://<relay id>/?n=<node id>&via=<hub>".
struct ZelkoRelayAddress {
  std::string relay;                // 32 lower-case hex characters
  std::optional<std::string> node;  // 64 lower-case hex characters
  std::optional<std::string> via;   // a relay hub address ending in "/hub"

  // None for anything that is not exactly such an address.
  static std::optional<ZelkoRelayAddress> parse(std::string_view text);
};

// Whether the text, trimmed and in lower case, begins with "zelko-relay://".
bool isZelkoRelay(std::string_view text);

// A relay's public hub address as cards and addresses carry it: "ws://" or "wss://", no blanks, no query,
// fragment or user part, ending in "/hub", at most 200 characters.
bool isHubAddress(std::string_view text);

}  // namespace net
