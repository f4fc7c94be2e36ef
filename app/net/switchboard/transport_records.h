#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/switchboard/envelope.h"
#include "base/bytes.h"
#include "base/clock.h"

namespace net {

struct CarrierTraits {
  std::size_t largest = 61440;
  int parts = 1;
  bool metered = false;
  bool acks = true;
  bool lastResort = false;
  base::Millis ackWait = std::chrono::seconds(4);
  bool hidden = false;

  // Carriers above this size get forward-secrecy packets, old-form copies, passed-on packets and
  // every-way sends.
  static constexpr std::size_t bigAbove = 512;
  bool big() const { return largest > bigAbove; }
};

enum class CarrierState { off, connecting, up, down };

enum class Handed { passed, held };

// A carrier's refusal, with a short lower-case message.
class CarrierError : public std::runtime_error {
 public:
  explicit CarrierError(const std::string& message) : std::runtime_error(message) {}
};

// A network peer: an account, and the key this device shares with it for the plain seal.
struct Peer {
  std::string id;  // 32 lower-case hex characters
  std::optional<base::Bytes> key;
  std::optional<std::string> address;
  std::optional<std::string> name;

  std::string toString() const;
};

// One packet or part a carrier received. `link` is the link it came by on link carriers, so that answers
// can go back the same way.
struct Arrived {
  std::string carrier;
  base::Bytes bytes;
  std::shared_ptr<void> link;
  std::optional<std::string> from;  // the sender the carrier itself vouches for
  std::optional<std::string> address;
  std::optional<std::string> device;
};

struct Received {
  Peer peer;
  Envelope envelope;
  std::string via;
  bool sealed = true;
  Arrived arrived;
};

struct Delivery {
  std::string id;
  std::optional<std::string> via;
  std::optional<Handed> handed;
  bool acked = false;
  std::vector<std::string> reasons;

  std::string toString() const;
};

struct RouteUse {
  std::optional<std::string> sentBy;
  std::optional<std::string> cameBy;
  std::optional<std::int64_t> sentAt;
  std::optional<std::int64_t> cameAt;

  std::optional<std::int64_t> last() const;
  bool operator==(const RouteUse&) const = default;
};

}  // namespace net
