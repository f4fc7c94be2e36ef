#pragma once

#include <string>

#include "base/json.h"

namespace relay {

// Where the relay stands; the hub names it in the hello it sends every client.
struct RelayOwnPlace {
  std::string city;
  double lat = 0;
  double lon = 0;

  base::OrderedJson toJson() const;
};

}  // namespace relay
