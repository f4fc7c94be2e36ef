#include "app/net/switchboard/transport_records.h"

#include <algorithm>

namespace net {

std::string Peer::toString() const {
  std::string out = "Peer(" + id.substr(0, 6);
  if (name) out += " " + *name;
  return out + ")";
}

std::string Delivery::toString() const {
  if (!via) {
    std::string notes;
    for (std::size_t i = 0; i < reasons.size(); ++i) notes += (i ? "; " : "") + reasons[i];
    return "Delivery(" + id + " not sent: " + notes + ")";
  }
  std::string out = "Delivery(" + id + " via " + *via;
  if (acked) {
    out += ", acked";
  } else if (handed == Handed::held) {
    out += ", held";
  }
  return out + ")";
}

std::optional<std::int64_t> RouteUse::last() const {
  if (sentAt && cameAt) return std::max(*sentAt, *cameAt);
  return sentAt ? sentAt : cameAt;
}

}  // namespace net
