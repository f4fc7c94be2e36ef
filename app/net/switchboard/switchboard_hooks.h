#pragma once

#include <optional>
#include <string>

#include "app/net/switchboard/carrier.h"

namespace net {

// The switchboard's view of the peers the network knows, by account id.
class PeerBook {
 public:
  virtual ~PeerBook() = default;
  virtual std::optional<Peer> byId(const std::string& id) const = 0;
};

// Accounts whose keys were retired because they started over with new keys.
class Retirements {
 public:
  virtual ~Retirements() = default;
  virtual bool retired(const std::string& accountId) const = 0;
};

// Bookings of the delivery ledger; each may fail, which the switchboard ignores.
class SendLedger {
 public:
  virtual ~SendLedger() = default;
  virtual void sent(const Peer& peer, const Envelope& envelope, Handed handed, const std::string& carrier) = 0;
  virtual void answered(const Peer& peer, const std::string& envelopeId) = 0;
  virtual void came(const Peer& peer, const Envelope& envelope, const std::string& carrier) = 0;
  virtual void unopened(const Peer& peer) = 0;
};

}  // namespace net
