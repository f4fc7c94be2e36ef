#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace relay {

// Checks a connection's incoming WebSocket frame headers as the bytes arrive, so a peer is cut off before the
// engine above would buffer an oversized, malformed or endlessly fragmented message. It never changes or
// unmasks payload bytes; the only bytes it keeps are pings and pongs with a payload that arrive inside a
// fragmented message, which it releases right after the message's final piece.
class FrameGuard {
 public:
  static constexpr std::uint64_t firstLimit = 16384;
  static constexpr std::uint64_t pieceLimit = 1024;
  static constexpr int heldControlLimit = 32;

  explicit FrameGuard(std::uint64_t messageLimit);

  // The bytes to hand on (possibly reordered as above, possibly empty), or nothing once the stream is refused.
  std::optional<base::Bytes> pass(base::ByteView chunk);

  const std::optional<std::string>& refusal() const { return refusal_; }
  // Payload bytes of the open data message so far; 0 between messages.
  std::uint64_t messageBytes() const { return messageBytes_; }
  std::uint64_t messageLimit() const { return messageLimit_; }

 private:
  bool step(base::ByteView chunk, std::size_t& position);
  bool lengthDone();
  void startPayload();
  void frameDone();
  bool refuse(const char* reason);
  std::uint64_t limit() const { return messagesBegun_ <= 1 ? firstLimit : messageLimit_; }

  std::uint64_t messageLimit_;
  std::optional<std::string> refusal_;
  std::uint64_t messageBytes_ = 0;
  int stage_ = 0;
  bool fin_ = false;
  bool control_ = false;
  bool masked_ = false;
  int lengthBytesLeft_ = 0;
  std::uint64_t frameLength_ = 0;
  std::uint64_t left_ = 0;
  bool inMessage_ = false;
  std::uint64_t messagesBegun_ = 0;
  std::uint64_t declared_ = 0;
  std::uint64_t pieces_ = 0;
  base::Bytes heldControl_;
  base::Bytes diverted_;
  int controlsInMessage_ = 0;
  bool diverting_ = false;
  bool messageDone_ = false;
  bool lengthJustRead_ = false;
  bool frameJustDone_ = false;
};

}  // namespace relay
