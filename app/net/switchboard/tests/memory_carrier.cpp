#include "app/net/switchboard/tests/memory_carrier.h"

namespace net::testing {

MemoryCarrier::MemoryCarrier(std::string id, CarrierTraits traits, std::string account, MemoryWire& wire,
                             base::Clock& clock)
    : id_(std::move(id)), traits_(traits), account_(std::move(account)), wire_(wire), clock_(clock),
      isLink_(isLinkCarrier(id_)) {
  wire_.join(account_, this);
}

MemoryCarrier::~MemoryCarrier() {
  if (wire_.at(account_) == this) wire_.leave(account_);
}

base::Task<void> MemoryCarrier::start() {
  ++starts;
  co_return;
}

base::Task<void> MemoryCarrier::stop() {
  ++stops;
  co_return;
}

void MemoryCarrier::setState(CarrierState state) {
  state_ = state;
  stateChanges_.add(state);
}

bool MemoryCarrier::reaches(const Peer& peer) const {
  return state_ == CarrierState::up && !unreachable.count(peer.id) && wire_.at(peer.id) != nullptr;
}

void MemoryCarrier::inject(Arrived arrived) {
  arrived.carrier = id_;
  arrived_.add(std::move(arrived));
}

base::Task<Handed> MemoryCarrier::handOver(Peer peer, base::Bytes bytes, std::string how) {
  const std::size_t n = sent.size();
  sent.push_back({peer.id, bytes, how});
  if (failOn && *failOn == n) throw CarrierError("the line broke");
  MemoryCarrier* far = wire_.at(peer.id);
  if (!far) throw CarrierError("they are not on this line");
  if (lose && lose(n)) co_return answer;
  const std::string from = vouch ? account_ : std::string();
  auto arrive = [far, from, bytes, dup = duplicate] {
    for (int i = 0; i < (dup ? 2 : 1); ++i) {
      Arrived a;
      a.carrier = far->id_;
      a.bytes = bytes;
      if (far->isLink_) a.link = far->link_;
      if (!from.empty()) a.from = from;
      far->arrived_.add(std::move(a));
    }
  };
  if (reorder) {
    heldBack_.emplace_back(peer.id, bytes);
  } else if (delay.count() > 0) {
    timers_.push_back(std::make_unique<base::Timer>(delay, arrive, clock_));
  } else {
    arrive();
  }
  co_return answer;
}

void MemoryCarrier::flush() {
  auto list = std::move(heldBack_);
  heldBack_.clear();
  const std::string from = vouch ? account_ : std::string();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    MemoryCarrier* far = wire_.at(it->first);
    if (!far) continue;
    Arrived a;
    a.carrier = far->id_;
    a.bytes = it->second;
    if (far->isLink_) a.link = far->link_;
    if (!from.empty()) a.from = from;
    far->arrived_.add(std::move(a));
  }
}

base::Task<Handed> MemoryCarrier::send(Peer peer, base::Bytes bytes) {
  return handOver(std::move(peer), std::move(bytes), "send");
}

base::Task<Handed> MemoryCarrier::sendQuiet(Peer peer, base::Bytes bytes) {
  return handOver(std::move(peer), std::move(bytes), "quiet");
}

base::Task<Handed> MemoryCarrier::sendLinked(Peer peer, base::Bytes bytes) {
  if (!linked(peer)) throw CarrierError("no link to them is open now");
  return handOver(std::move(peer), std::move(bytes), "linked");
}

base::Task<Handed> MemoryCarrier::sendOn(Peer peer, std::shared_ptr<void>, base::Bytes bytes) {
  if (!linked(peer)) throw CarrierError("no link to them is open now");
  return handOver(std::move(peer), std::move(bytes), "on");
}

}  // namespace net::testing
