#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/switchboard/transport_records.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// One way of carrying packets to peers: the relay, direct links, the local network, radios, texts and the
// routes to the account's own devices. The switchboard knows nothing else about a carrier.
class Carrier {
 public:
  virtual ~Carrier() = default;

  virtual std::string id() const = 0;
  virtual std::string name() const = 0;
  virtual std::string about() const = 0;
  virtual CarrierTraits traits() const = 0;

  virtual CarrierState state() const = 0;
  // One event per change of state.
  virtual base::Stream<CarrierState>& stateChanges() = 0;
  virtual std::optional<std::string> problem() const = 0;
  // One event per packet or part that came in.
  virtual base::Stream<Arrived>& arrived() = 0;

  virtual base::Task<void> start() = 0;
  virtual base::Task<void> stop() = 0;

  // Answered at once, without network work.
  virtual bool reaches(const Peer& peer) const = 0;
  // Hands one packet or part over; throws CarrierError.
  virtual base::Task<Handed> send(Peer peer, base::Bytes bytes) = 0;
  // As send, for envelopes nobody wrote: without alerting the recipient where the carrier can.
  virtual base::Task<Handed> sendQuiet(Peer peer, base::Bytes bytes) { return send(std::move(peer), std::move(bytes)); }
  // Only over a link to one of the peer's devices that is open now.
  virtual base::Task<Handed> sendLinked(Peer peer, base::Bytes bytes);
  // On the given link when it is still open and leads to the peer, else as sendLinked.
  virtual base::Task<Handed> sendOn(Peer peer, std::shared_ptr<void> link, base::Bytes bytes);
  virtual bool linked(const Peer&) const { return false; }
};

// Link carriers answer on the link an envelope came by; relay-borne carriers know the quiet frame.
bool isLinkCarrier(const std::string& id);
bool isRelayBorne(const std::string& id);

}  // namespace net
