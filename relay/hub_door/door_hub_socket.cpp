#include "relay/hub_door/door_hub_socket.h"

namespace relay {

namespace {

// The hand-over queue's view of the guarded WebSocket and its wire hold.
class HeldWire : public HandOverWire {
 public:
  explicit HeldWire(std::shared_ptr<WebSocket> ws) : ws_(std::move(ws)) {}
  bool isOpen() const override { return ws_->isOpen(); }
  bool send(const HubMessage& message) override { return ws_->add(message); }
  bool holdEnded() const override { return ws_->hold()->ended(); }
  bool hasRoom() const override {
    WireHold* hold = ws_->hold();
    return !hold->ended() && hold->queuedBytes() < WireBudget::wakeMark && hold->budget().hasRoom();
  }
  void whenRoom(std::function<void()> again) override { ws_->hold()->whenRoom(std::move(again)); }
  void behind(std::int64_t delta) override {
    if (delta > 0)
      ws_->hold()->behind(static_cast<std::uint64_t>(delta));
    else if (delta < 0)
      ws_->hold()->lessBehind(static_cast<std::uint64_t>(-delta));
  }

 private:
  std::shared_ptr<WebSocket> ws_;
};

}  // namespace

DoorHubSocket::DoorHubSocket(std::shared_ptr<WebSocket> ws)
    : ws_(std::move(ws)), queue_(std::make_shared<HandOverQueue>(std::make_shared<HeldWire>(ws_))) {}

DoorHubSocket::~DoorHubSocket() = default;

void DoorHubSocket::add(HubMessage message) {
  if (closed_) return;
  queue_->add(std::move(message));
}

void DoorHubSocket::close(std::optional<int> code, std::string reason) {
  if (!closed_) {
    closed_ = true;
    queue_->close();
  }
  ws_->close(code, reason);
}

bool DoorHubSocket::isOpen() const {
  return !closed_ && ws_->isOpen();
}

// The budget's own rules cut such a peer only after seconds (10 s over its share, or 2 s stalled while the
// budget is over); until then nothing more may pile up: no more than its share of backlog, and while the
// whole budget is over, nothing more for a connection that is big already.
bool DoorHubSocket::overBudget() const {
  const WireHold* hold = ws_->hold();
  if (hold->ended()) return true;
  const WireBudget& budget = hold->budget();
  return hold->queuedBytes() + hold->behindBytes() >= budget.eachOut() || (!budget.hasRoom() && hold->big());
}

void DoorHubSocket::listen(std::function<void(HubMessage)> onMessage, std::function<void()> onDone) {
  ws_->listen({[onMessage = std::move(onMessage)](WebSocket::Message&& m) {
                 if (onMessage) onMessage(std::move(m));
               },
               [queue = queue_, onDone = std::move(onDone)] {
                 queue->ended();
                 if (onDone) onDone();
               }});
}

void DoorHubSocket::handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                             std::function<void()> gone) {
  queue_->handOver(std::move(frames), std::move(notGiven), std::move(gone));
}

}  // namespace relay
