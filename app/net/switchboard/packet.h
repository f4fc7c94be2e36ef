#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"

namespace net {

// One packet or one part of a split packet, as it travels on every carrier: a flags byte (version 1 in the
// upper four bits), the sender's 16-byte account id, then the body (for a part, after a 6-byte part header).
struct Packet {
  bool passed = false;
  std::string sender;  // 32 lower-case hex characters
  bool sealed = false;
  bool fs = false;
  base::Bytes body;                    // for a part: its slice
  std::optional<std::string> partSet;  // 8 hex characters for a part
  int index = 0;
  int count = 1;

  static constexpr std::size_t headerSize = 17;
  static constexpr std::size_t partHeaderSize = 23;
  static constexpr int maxPartCount = 255;

  static base::Bytes wrap(const std::string& sender, base::ByteView body, bool sealed, bool fs = false,
                          bool passed = false);
  // nullopt for anything that is not a packet of this format.
  static std::optional<Packet> parse(base::ByteView bytes);
  // The byte strings to hand to one carrier: the packet alone when it fits, else its parts in index order;
  // nullopt when it cannot go in at most `maxParts` parts of at most `largest` bytes.
  static std::optional<std::vector<base::Bytes>> split(base::ByteView packet, std::size_t largest, int maxParts);
  // Whether a packet of `size` bytes can be carried with these limits (split's arithmetic without its cap).
  static bool fits(std::size_t size, std::size_t largest, int maxParts);

  bool operator==(const Packet&) const = default;
};

// Joins the parts of split packets. Every set is bounded by the limits of the carrier its parts came on,
// and the bytes held are capped per sender and in total, so that nobody can pin memory with sets that
// never complete.
class PartJoiner {
 public:
  struct Limits {
    std::size_t largest = 0;  // largest part the carrier hands over
    int parts = 1;            // most parts one packet may have on it
  };
  struct Caps {
    std::size_t maxSets = 64;
    base::Millis maxAge = std::chrono::seconds(600);
    std::size_t bytesPerSender = 256 * 1024;
    std::size_t bytesInTotal = 2 * 1024 * 1024;
  };

  explicit PartJoiner(base::Clock& clock = base::Clock::current());
  PartJoiner(base::Clock& clock, Caps caps);

  // A whole packet is returned as it is; a part completing its set gives the joined packet; otherwise
  // nullopt (set incomplete, or the part refused).
  std::optional<Packet> add(const Packet& packet, Limits limits);
  PartJoiner& operator=(PartJoiner&& other) {
    caps_ = other.caps_;
    order_ = std::move(other.order_);
    byKey_ = std::move(other.byKey_);
    bytesBySender_ = std::move(other.bytesBySender_);
    total_ = other.total_;
    return *this;
  }

  std::size_t openSets() const { return order_.size(); }
  std::size_t bytesHeld() const { return total_; }

 private:
  struct Open {
    std::string key;
    std::string sender;
    int count = 0;
    base::Millis started{0};
    std::map<int, base::Bytes> parts;
    std::size_t bytes = 0;
  };
  using Iter = std::list<Open>::iterator;

  void drop(Iter it);
  void dropOld();

  base::Clock& clock_;
  Caps caps_;
  std::list<Open> order_;
  std::map<std::string, Iter> byKey_;
  std::map<std::string, std::size_t> bytesBySender_;
  std::size_t total_ = 0;
};

}  // namespace net
