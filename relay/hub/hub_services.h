#pragma once

// What a relay that keeps accounts adds to the hub: the directory requests the hub would refuse are first
// offered to these services. A hub without them (the one hosted inside the app) refuses as before.

#include <functional>
#include <string>

#include "base/json.h"

namespace relay {

// Who asked: the signed-in network id, its public key (standard Base64 of the compressed form), the
// device label and the client's place.
struct ServiceAsker {
  std::string id;
  std::string key;
  std::string device;
  std::string from;
};

class HubServices {
 public:
  using Say = std::function<void(const base::OrderedJson&)>;
  virtual ~HubServices() = default;
  // True when the request is one of the services'; its answer (if any) goes out through say.
  virtual bool take(const ServiceAsker& asker, const base::Json& request, const Say& say) = 0;
};

}  // namespace relay
