#pragma once

// One connected client or relay as the hub sees it, whatever door it came through (the guarded
// WebSocket door, a direct peer-to-peer stream, the app's in-process socket, a guest behind a link).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"

namespace relay {

// A WebSocket message: text for JSON control messages, bytes for binary frames.
using HubMessage = std::variant<std::string, base::Bytes>;

class HubSocket {
 public:
  virtual ~HubSocket() = default;

  // Sends one message; never throws, and does nothing on a closed socket.
  virtual void add(HubMessage message) = 0;
  // Closes with an optional WebSocket close code and reason. The socket later reports its end through
  // the done action given to listen (at most once).
  virtual void close(std::optional<int> code = std::nullopt, std::string reason = {}) = 0;
  virtual bool isOpen() const = 0;
  // Holds as much waiting to go out as its budget allows (a peer that stopped reading): the hub writes it no
  // more packets, holding them as for an absent end, until the backlog drains or the budget cuts it.
  virtual bool overBudget() const { return false; }
  // The hub listens once: each incoming message in order, then done once when the stream ends or fails
  // (also after a close that the hub asked for).
  virtual void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) = 0;

  // Writes many frames in order. gone runs once per frame handed to the wire; notGiven runs once with the
  // number of frames never handed over when the socket ends first. This plain form writes each frame
  // when open and counts every frame as gone; sockets with a paced queue write as their budget allows.
  virtual void handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                        std::function<void()> gone) {
    (void)notGiven;
    for (auto& frame : frames) {
      if (isOpen()) add(std::move(frame));
      if (gone) gone();
    }
  }
};

}  // namespace relay
