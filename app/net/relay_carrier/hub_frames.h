#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace net {

// The binary frames a relay client writes and reads. Ids travel as their 16 raw bytes; numbers are
// big-endian.
namespace hub_frames {

inline constexpr std::uint8_t kPacket = 1;
inline constexpr std::uint8_t kRoomFrame = 2;
inline constexpr std::uint8_t kKeptRoomFrame = 3;
inline constexpr std::uint8_t kReaction = 4;
inline constexpr std::uint8_t kStampedPacket = 7;
inline constexpr std::uint8_t kQuietPacket = 8;

// kind, 4-byte sequence number, 16-byte recipient, packet. The id must be 32 hex characters.
base::Bytes packet(bool quiet, std::uint32_t seq, std::string_view recipient, base::ByteView bytes);
// kind (2, 3 or 4), 16-byte room, bytes.
base::Bytes room(std::uint8_t kind, std::string_view room, base::ByteView bytes);

struct InPacket {
  std::string from;                   // 32 lower-case hex
  std::optional<std::string> device;  // the sending device of a stamped packet, when valid UTF-8
  base::Bytes bytes;
};
// A packet handed over by the relay (kind 1, or 7 with the sending device), or none when the frame is
// another kind or too short for its kind.
std::optional<InPacket> readPacket(base::ByteView frame);

struct InRoomFrame {
  std::uint8_t kind;  // 2 or 4
  std::string room;   // 32 lower-case hex
  std::string from;   // 32 lower-case hex
  base::Bytes bytes;
};
// A room frame or reaction from the relay, or none.
std::optional<InRoomFrame> readRoomFrame(base::ByteView frame);

}  // namespace hub_frames

// The derived mark room that tells when a room's history has arrived.
struct HubMark {
  std::optional<std::string> base;  // with an owner: the mark room before the owner-only derivation
  std::string room;
  std::string token;
};

}  // namespace net
