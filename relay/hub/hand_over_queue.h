#pragma once

// The paced hand-over of a WebSocket hub socket: held messages given in bulk go out only as fast as the
// wire budget lets them, and ordinary binary messages sent meanwhile queue behind them. Text messages
// never wait. The wire below is the guarded WebSocket with its hold in the relay's budget.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "relay/hub/hub_socket.h"

namespace relay {

class HandOverWire {
 public:
  virtual ~HandOverWire() = default;
  virtual bool isOpen() const = 0;
  // False when the WebSocket refused the message.
  virtual bool send(const HubMessage& message) = 0;
  // Whether the hold is gone (dropped by the budget); feeding stops for good.
  virtual bool holdEnded() const { return false; }
  // Whether the wire has room now: below the wake mark and the budget not full.
  virtual bool hasRoom() const { return true; }
  // Calls again once, later, when there is room.
  virtual void whenRoom(std::function<void()> again) = 0;
  // Bytes of ordinary messages waiting behind a hand-over, added (positive) or taken off (negative).
  virtual void behind(std::int64_t delta) { (void)delta; }
};

class HandOverQueue {
 public:
  explicit HandOverQueue(std::shared_ptr<HandOverWire> wire) : wire_(std::move(wire)) {}

  void add(HubMessage message);
  void handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                std::function<void()> gone);
  // Marks the queue closed and lets every waiting frame go; the caller closes the wire itself.
  void close();
  // The wire ended (with or without an error).
  void ended() { letGo(); }
  bool closed() const { return closed_; }
  std::size_t waitingFrames() const;

 private:
  struct Batch {
    std::deque<base::Bytes> frames;
    std::function<void()> gone;
    bool live = false;
    std::function<void(std::size_t)> notGiven;
  };
  void go();
  void letGo();

  std::shared_ptr<HandOverWire> wire_;
  std::deque<Batch> queue_;
  bool closed_ = false;
  bool feeding_ = false;
  // Survives this queue so a late whenRoom call finds it gone.
  std::shared_ptr<HandOverQueue*> self_ = std::make_shared<HandOverQueue*>(this);
};

}  // namespace relay
