#include "relay/place/relay_own_place.h"

namespace relay {

base::OrderedJson RelayOwnPlace::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["city"] = city;
  out["lat"] = lat;
  out["lon"] = lon;
  return out;
}

}  // namespace relay
