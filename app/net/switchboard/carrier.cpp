#include "app/net/switchboard/carrier.h"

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

base::Task<Handed> Carrier::sendLinked(Peer, base::Bytes) {
  throw CarrierError("no link to them is open now");
  co_return Handed::passed;
}

base::Task<Handed> Carrier::sendOn(Peer peer, std::shared_ptr<void>, base::Bytes bytes) {
  return sendLinked(std::move(peer), std::move(bytes));
}

bool isLinkCarrier(const std::string& id) {
  return id == "p2p" || id == "lan";
}

bool isRelayBorne(const std::string& id) {
  return id == "hub" || id == "own" || id == "own-live";
}

}  // namespace net
