#include "relay/ws_door/frame_guard.h"

#include <algorithm>

namespace relay {

namespace {
void append(base::Bytes& to, base::ByteView bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
}  // namespace

FrameGuard::FrameGuard(std::uint64_t messageLimit) : messageLimit_(messageLimit) {}

bool FrameGuard::refuse(const char* reason) {
  refusal_ = reason;
  return false;
}

std::optional<base::Bytes> FrameGuard::pass(base::ByteView chunk) {
  if (refusal_) return std::nullopt;
  base::Bytes out;
  out.reserve(chunk.size());
  std::size_t spanStart = 0;
  std::size_t position = 0;
  while (position < chunk.size()) {
    if (stage_ == 0 && !diverting_ && inMessage_) {
      int opcode = chunk[position] & 0x0f;
      if (opcode == 9 || opcode == 10) {
        append(out, chunk.subspan(spanStart, position - spanStart));
        spanStart = position;
        diverting_ = true;
        diverted_.clear();
      }
    }
    lengthJustRead_ = false;
    frameJustDone_ = false;
    if (!step(chunk, position)) return std::nullopt;
    if (diverting_ && lengthJustRead_) {
      if (frameLength_ == 0) {
        // An empty ping or pong keeps its place: what was gathered goes out now, the rest passes in place.
        append(out, diverted_);
        diverted_.clear();
        append(out, chunk.subspan(spanStart, position - spanStart));
        spanStart = position;
        diverting_ = false;
      } else if (++controlsInMessage_ > heldControlLimit) {
        refuse("too many control frames inside one message");
        return std::nullopt;
      }
    }
    if (diverting_ && frameJustDone_) {
      append(diverted_, chunk.subspan(spanStart, position - spanStart));
      append(heldControl_, diverted_);
      diverted_.clear();
      spanStart = position;
      diverting_ = false;
    }
    if (messageDone_) {
      append(out, chunk.subspan(spanStart, position - spanStart));
      spanStart = position;
      append(out, heldControl_);
      heldControl_.clear();
      controlsInMessage_ = 0;
      messageDone_ = false;
    }
  }
  append(diverting_ ? diverted_ : out, chunk.subspan(spanStart));
  return out;
}

bool FrameGuard::step(base::ByteView chunk, std::size_t& position) {
  switch (stage_) {
    case 0: {
      std::uint8_t b = chunk[position++];
      if (b & 0x70) return refuse("a frame with bits no extension agreed");
      fin_ = (b & 0x80) != 0;
      int opcode = b & 0x0f;
      control_ = opcode >= 8;
      if (control_) {
        if (opcode >= 11) return refuse("a frame of no kind a WebSocket has");
        if (!fin_) return refuse("a control frame in pieces");
      } else if (opcode == 0) {
        if (!inMessage_) return refuse("a piece of no message");
        if (++pieces_ > pieceLimit) return refuse("a message in too many pieces");
      } else if (opcode == 1 || opcode == 2) {
        if (inMessage_) return refuse("a message begun inside another");
        inMessage_ = true;
        ++messagesBegun_;
        declared_ = 0;
        pieces_ = 1;
      } else {
        return refuse("a frame of no kind a WebSocket has");
      }
      stage_ = 1;
      return true;
    }
    case 1: {
      std::uint8_t b = chunk[position++];
      masked_ = (b & 0x80) != 0;
      int length = b & 0x7f;
      if (length < 126) {
        frameLength_ = static_cast<std::uint64_t>(length);
        return lengthDone();
      }
      if (control_) return refuse("a control frame too long");
      frameLength_ = 0;
      lengthBytesLeft_ = length == 126 ? 2 : 8;
      stage_ = 2;
      return true;
    }
    case 2: {
      frameLength_ = frameLength_ * 256 + chunk[position++];
      --lengthBytesLeft_;
      if (declared_ + frameLength_ > limit()) return refuse("a message longer than this door takes");
      if (lengthBytesLeft_ == 0) return lengthDone();
      return true;
    }
    case 3: {
      std::uint64_t n = std::min<std::uint64_t>(left_, chunk.size() - position);
      position += n;
      left_ -= n;
      if (left_ == 0) startPayload();
      return true;
    }
    default: {
      std::uint64_t n = std::min<std::uint64_t>(left_, chunk.size() - position);
      if (!control_) messageBytes_ += n;
      position += n;
      left_ -= n;
      if (left_ == 0) frameDone();
      return true;
    }
  }
}

bool FrameGuard::lengthDone() {
  lengthJustRead_ = true;
  if (!control_) {
    declared_ += frameLength_;
    if (declared_ > limit()) return refuse("a message longer than this door takes");
  } else if (frameLength_ > 125) {
    return refuse("a control frame too long");
  }
  if (masked_) {
    stage_ = 3;
    left_ = 4;
  } else {
    startPayload();
  }
  return true;
}

void FrameGuard::startPayload() {
  left_ = frameLength_;
  stage_ = 4;
  if (left_ == 0) frameDone();
}

void FrameGuard::frameDone() {
  frameJustDone_ = true;
  if (!control_ && fin_) {
    inMessage_ = false;
    messageBytes_ = 0;
    messageDone_ = true;
  }
  stage_ = 0;
}

}  // namespace relay
