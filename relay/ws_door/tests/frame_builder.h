#pragma once

#include "base/bytes.h"

namespace relay::testing {

// One WebSocket frame as a peer would write it; the mask key is fixed so expected bytes are easy to build.
inline base::Bytes frame(int opcode, bool fin, base::ByteView payload, bool mask = true) {
  base::Bytes out;
  out.push_back(static_cast<std::uint8_t>((fin ? 0x80 : 0) | opcode));
  std::uint8_t maskBit = mask ? 0x80 : 0;
  if (payload.size() < 126) {
    out.push_back(static_cast<std::uint8_t>(maskBit | payload.size()));
  } else if (payload.size() <= 0xffff) {
    out.push_back(maskBit | 126);
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(payload.size()));
  } else {
    out.push_back(maskBit | 127);
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(std::uint64_t{payload.size()} >> (8 * i)));
  }
  const std::uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
  if (mask) out.insert(out.end(), key, key + 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out.push_back(mask ? payload[i] ^ key[i & 3] : payload[i]);
  return out;
}

inline base::Bytes frame(int opcode, bool fin, std::size_t length, bool mask = true) {
  return frame(opcode, fin, base::Bytes(length, 'x'), mask);
}

}  // namespace relay::testing
