#include "app/net/relay_carrier/hub_frames.h"

#include <glib.h>

#include <stdexcept>

namespace net::hub_frames {
namespace {

base::Bytes idBytes(std::string_view id) {
  auto bytes = base::fromHex(id);
  if (!bytes || bytes->size() != 16) throw std::invalid_argument("an id is 32 hex characters");
  return *bytes;
}

}  // namespace

base::Bytes packet(bool quiet, std::uint32_t seq, std::string_view recipient, base::ByteView bytes) {
  base::Bytes out;
  out.reserve(21 + bytes.size());
  out.push_back(quiet ? kQuietPacket : kPacket);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(seq >> shift));
  const base::Bytes id = idBytes(recipient);
  out.insert(out.end(), id.begin(), id.end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

base::Bytes room(std::uint8_t kind, std::string_view roomId, base::ByteView bytes) {
  const base::Bytes id = idBytes(roomId);
  base::Bytes out;
  out.reserve(17 + bytes.size());
  out.push_back(kind);
  out.insert(out.end(), id.begin(), id.end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

std::optional<InPacket> readPacket(base::ByteView frame) {
  if (frame.empty()) return std::nullopt;
  if (frame[0] == kPacket) {
    if (frame.size() <= 17) return std::nullopt;
    return InPacket{base::toHex(frame.subspan(1, 16)), std::nullopt,
                    base::Bytes(frame.begin() + 17, frame.end())};
  }
  if (frame[0] == kStampedPacket) {
    if (frame.size() <= 18) return std::nullopt;
    const std::size_t n = frame[17];
    if (18 + n >= frame.size()) return std::nullopt;
    InPacket in{base::toHex(frame.subspan(1, 16)), std::nullopt,
                base::Bytes(frame.begin() + 18 + n, frame.end())};
    const std::string device(reinterpret_cast<const char*>(frame.data() + 18), n);
    if (g_utf8_validate(device.data(), static_cast<gssize>(device.size()), nullptr)) in.device = device;
    return in;
  }
  return std::nullopt;
}

std::optional<InRoomFrame> readRoomFrame(base::ByteView frame) {
  if (frame.size() <= 33 || (frame[0] != kRoomFrame && frame[0] != kReaction)) return std::nullopt;
  return InRoomFrame{frame[0], base::toHex(frame.subspan(1, 16)), base::toHex(frame.subspan(17, 16)),
                     base::Bytes(frame.begin() + 33, frame.end())};
}

}  // namespace net::hub_frames
