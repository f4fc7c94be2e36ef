#include "app/net/switchboard/carrier.h"

namespace net {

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
