#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace net {

struct ZelkoRelayAddress;

// A relay's card, as a relay's hello carries it: who the relay is and where it can be reached.
struct HubRelay {
  std::string id;   // 32 hex: the first 16 bytes of SHA-256 of the key
  std::string key;  // Base64 of the 33-byte compressed P-256 key, as received
  std::optional<std::string> url;
  std::optional<std::string> via;
  bool fed = false;

  // None unless the key decodes to 33 bytes whose id is the card's id; addresses that are not hub
  // addresses are dropped while the card stays.
  static std::optional<HubRelay> from(const base::Json& value);

  // Whether a hello proves it comes from the relay the address names: the card's id is the address's
  // relay, and the card's key signed the relay-identity statement over the challenge and the name.
  static bool proves(const base::Json& hello, const ZelkoRelayAddress& address);
};

}  // namespace net
