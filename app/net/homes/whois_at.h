#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// Who holds a name at a relay: the holder's id and key, its home record as received (unchecked), and
// whether the relay passes messages between relays.
struct WhoisAnswer {
  base::Json home;
  std::string id;
  std::string key;
  bool talks = false;
};

class RelayAskError : public std::runtime_error {
 public:
  explicit RelayAskError(const std::string& sentence) : std::runtime_error(sentence) {}
};

// Asks one relay over a short-lived link, signed in invisibly with a throw-away key. None when nobody holds
// the name; RelayAskError with a sentence for the user otherwise.
base::Task<std::optional<WhoisAnswer>> whoisAt(std::string hubAddress, std::string name,
                                               base::Clock& clock = base::Clock::current());

}  // namespace net
