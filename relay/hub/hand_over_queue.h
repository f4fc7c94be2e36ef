#pragma once

// The paced hand-over of a WebSocket hub socket: held messages given in bulk go out only as fast as the
// wire budget lets them, and ordinary binary messages sent meanwhile queue behind them. Text messages
// never wait. The wire below is the guarded WebSocket with its hold in the relay's budget.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
  // The wire holds all that its budget allows to wait for this peer.
  virtual bool overBudget() const { return false; }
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

namespace relay {

// The wire of a WebSocket hub socket: the paced wire plus closing and the incoming stream.
class PacedWire : public HandOverWire {
 public:
  virtual void close(std::optional<int> code, const std::string& reason) = 0;
  virtual void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) = 0;
};

// A hub socket over an accepted WebSocket: held messages handed over in bulk go out as the wire budget
// allows, ordinary binary messages queue behind them, text never waits. The door supplies the wire.
class PacedHubSocket : public HubSocket {
 public:
  explicit PacedHubSocket(std::shared_ptr<PacedWire> wire) : wire_(std::move(wire)), queue_(wire_) {}

  void add(HubMessage message) override { queue_.add(std::move(message)); }
  void handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                std::function<void()> gone) override {
    queue_.handOver(std::move(frames), std::move(notGiven), std::move(gone));
  }
  void close(std::optional<int> code = std::nullopt, std::string reason = {}) override {
    queue_.close();
    wire_->close(code, reason);
  }
  bool isOpen() const override { return !queue_.closed() && wire_->isOpen(); }
  bool overBudget() const override { return wire_->overBudget(); }
  void listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) override {
    auto* queue = &queue_;
    std::weak_ptr<bool> alive = alive_;
    wire_->listen(std::move(onMessage), [queue, alive, onDone = std::move(onDone)] {
      if (alive.lock()) queue->ended();
      if (onDone) onDone();
    });
  }

 private:
  std::shared_ptr<PacedWire> wire_;
  HandOverQueue queue_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace relay
