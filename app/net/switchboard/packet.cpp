#include "app/net/switchboard/packet.h"

#include "app/net/sealing/net_crypto.h"

namespace net {

namespace {

constexpr std::uint8_t sealedBit = 0x01;
constexpr std::uint8_t partBit = 0x02;
constexpr std::uint8_t fsBit = 0x04;
constexpr std::uint8_t passedBit = 0x08;

bool isLowerHex(const std::string& text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

base::Bytes Packet::wrap(const std::string& sender, base::ByteView body, bool sealed, bool fs, bool passed) {
  if (sender.size() != 32 || !isLowerHex(sender)) throw std::invalid_argument("sender is not an account id");
  std::uint8_t flags = 0x10;
  if (sealed) {
    flags |= sealedBit;
    if (fs) {
      flags |= fsBit;
      if (passed) flags |= passedBit;
    }
  }
  base::Bytes out;
  out.reserve(headerSize + body.size());
  out.push_back(flags);
  base::Bytes id = NetCrypto::unhex(sender);
  out.insert(out.end(), id.begin(), id.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::optional<Packet> Packet::parse(base::ByteView bytes) {
  if (bytes.size() < headerSize + 1 || (bytes[0] >> 4) != 1) return std::nullopt;
  const std::uint8_t flags = bytes[0];
  Packet p;
  p.sender = NetCrypto::hex(bytes.subspan(1, 16));
  p.sealed = flags & sealedBit;
  p.fs = p.sealed && (flags & fsBit);
  p.passed = p.fs && (flags & passedBit);
  if (!(flags & partBit)) {
    p.body.assign(bytes.begin() + headerSize, bytes.end());
    return p;
  }
  if (bytes.size() < partHeaderSize + 1) return std::nullopt;
  p.index = bytes[21];
  p.count = bytes[22];
  if (p.count == 0 || p.index >= p.count) return std::nullopt;
  p.partSet = NetCrypto::hex(bytes.subspan(17, 4));
  p.body.assign(bytes.begin() + partHeaderSize, bytes.end());
  return p;
}

bool Packet::fits(std::size_t size, std::size_t largest, int maxParts) {
  if (size <= largest) return true;
  if (maxParts < 2 || largest <= partHeaderSize || size < headerSize) return false;
  return (largest - partHeaderSize) * static_cast<std::size_t>(maxParts) >= size - headerSize;
}

std::optional<std::vector<base::Bytes>> Packet::split(base::ByteView packet, std::size_t largest, int maxParts) {
  if (packet.size() <= largest) return std::vector<base::Bytes>{base::Bytes(packet.begin(), packet.end())};
  if (largest <= partHeaderSize || packet.size() < headerSize) return std::nullopt;
  const std::size_t room = largest - partHeaderSize;
  const base::ByteView body = packet.subspan(headerSize);
  const std::size_t count = (body.size() + room - 1) / room;
  if (maxParts < 0 || count > static_cast<std::size_t>(maxParts) || count > maxPartCount) return std::nullopt;
  const base::Bytes set = NetCrypto::randomBytes(4);
  std::vector<base::Bytes> parts;
  parts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t from = i * room;
    const std::size_t size = std::min(room, body.size() - from);
    base::Bytes part;
    part.reserve(partHeaderSize + size);
    part.push_back(packet[0] | partBit);
    part.insert(part.end(), packet.begin() + 1, packet.begin() + headerSize);
    part.insert(part.end(), set.begin(), set.end());
    part.push_back(static_cast<std::uint8_t>(i));
    part.push_back(static_cast<std::uint8_t>(count));
    part.insert(part.end(), body.begin() + from, body.begin() + from + size);
    parts.push_back(std::move(part));
  }
  return parts;
}

PartJoiner::PartJoiner(base::Clock& clock) : PartJoiner(clock, Caps{}) {}
PartJoiner::PartJoiner(base::Clock& clock, Caps caps) : clock_(clock), caps_(caps) {}

void PartJoiner::drop(Iter it) {
  total_ -= it->bytes;
  auto s = bytesBySender_.find(it->sender);
  if (s != bytesBySender_.end()) {
    s->second -= it->bytes;
    if (s->second == 0) bytesBySender_.erase(s);
  }
  byKey_.erase(it->key);
  order_.erase(it);
}

void PartJoiner::dropOld() {
  const base::Millis now = clock_.now();
  for (auto it = order_.begin(); it != order_.end();) {
    auto next = std::next(it);
    if (now - it->started > caps_.maxAge) drop(it);
    it = next;
  }
}

std::optional<Packet> PartJoiner::add(const Packet& packet, Limits limits) {
  if (!packet.partSet) return packet;
  dropOld();
  // A part larger than its carrier hands over, or a set with more parts than the carrier allows, was not
  // made by a sender of this system for that carrier.
  if (packet.count > limits.parts || packet.body.size() + Packet::partHeaderSize > limits.largest)
    return std::nullopt;
  const std::string key = packet.sender + ":" + *packet.partSet;
  auto found = byKey_.find(key);
  Iter open;
  if (found == byKey_.end()) {
    if (order_.size() >= caps_.maxSets) drop(order_.begin());
    order_.push_back(Open{key, packet.sender, packet.count, clock_.now(), {}, 0});
    open = std::prev(order_.end());
    byKey_[key] = open;
  } else {
    open = found->second;
  }
  if (packet.count != open->count) return std::nullopt;

  const std::size_t size = packet.body.size();
  std::size_t replaced = 0;
  if (auto old = open->parts.find(packet.index); old != open->parts.end()) replaced = old->second.size();
  const std::size_t growth = size > replaced ? size - replaced : 0;
  if (growth > 0) {
    std::size_t& mine = bytesBySender_[packet.sender];
    if (mine + growth > caps_.bytesPerSender) {
      if (mine == 0) bytesBySender_.erase(packet.sender);
      if (open->parts.empty()) drop(open);
      return std::nullopt;
    }
    // Crowd out the oldest sets of anyone until the new slice fits in the total.
    while (total_ + growth > caps_.bytesInTotal && order_.begin() != open) drop(order_.begin());
    if (total_ + growth > caps_.bytesInTotal) return std::nullopt;
  }
  open->parts[packet.index] = packet.body;
  open->bytes = open->bytes + size - replaced;
  total_ = total_ + size - replaced;
  bytesBySender_[packet.sender] = bytesBySender_[packet.sender] + size - replaced;

  if (static_cast<int>(open->parts.size()) < open->count) return std::nullopt;
  Packet whole;
  whole.passed = packet.passed;
  whole.sender = open->sender;
  whole.sealed = packet.sealed;
  whole.fs = packet.fs;
  whole.body.reserve(open->bytes);
  for (auto& [index, slice] : open->parts) whole.body.insert(whole.body.end(), slice.begin(), slice.end());
  drop(open);
  return whole;
}

}  // namespace net
