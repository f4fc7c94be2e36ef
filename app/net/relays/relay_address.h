#pragma once

#include <map>
#include <optional>
#include <string>

namespace net {

// The canonical form of a typed relay address: "wss://host[:port]/…/hub" (or ws for the local network),
// or a relay address in its canonical text; the empty text for blank input; none when the text cannot be
// a relay address.
std::optional<std::string> tidyRelayAddress(const std::string& text);

// The relay in use, in words for settings, toasts and invitations.
std::string relayInUseWords(const std::string& address);

// The HTTP(S) address of a path on the server of a hub address.
std::optional<std::string> relayHttpAt(const std::string& hub, const std::string& path,
                                       const std::map<std::string, std::string>& query = {});

// What people are told when an address cannot be a relay's.
std::string notARelayAddress();

}  // namespace net
