#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/switchboard/carrier.h"
#include "base/clock.h"

namespace net::testing {

class MemoryCarrier;

// A shared medium for in-memory carriers of one id: each account's carrier joins it, and a packet sent to a
// peer arrives at that peer's carrier, vouched for as coming from the sending account.
class MemoryWire {
 public:
  void join(const std::string& account, MemoryCarrier* carrier) { ends_[account] = carrier; }
  void leave(const std::string& account) { ends_.erase(account); }
  MemoryCarrier* at(const std::string& account) const {
    auto it = ends_.find(account);
    return it == ends_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, MemoryCarrier*> ends_;
};

// A carrier in memory with the knobs tests need: traits, loss, duplication, delay, reordering, what a
// hand-over answers and where it fails.
class MemoryCarrier : public Carrier {
 public:
  MemoryCarrier(std::string id, CarrierTraits traits, std::string account, MemoryWire& wire,
                base::Clock& clock = base::Clock::current());
  ~MemoryCarrier() override;

  std::string id() const override { return id_; }
  std::string name() const override { return id_; }
  std::string about() const override { return "in memory"; }
  CarrierTraits traits() const override { return traits_; }
  CarrierState state() const override { return state_; }
  base::Stream<CarrierState>& stateChanges() override { return stateChanges_; }
  std::optional<std::string> problem() const override { return std::nullopt; }
  base::Stream<Arrived>& arrived() override { return arrived_; }
  base::Task<void> start() override;
  base::Task<void> stop() override;
  bool reaches(const Peer& peer) const override;
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override;
  base::Task<Handed> sendQuiet(Peer peer, base::Bytes bytes) override;
  base::Task<Handed> sendLinked(Peer peer, base::Bytes bytes) override;
  base::Task<Handed> sendOn(Peer peer, std::shared_ptr<void> link, base::Bytes bytes) override;
  bool linked(const Peer& peer) const override { return isLink_ && reaches(peer) && linkOpen; }

  void setState(CarrierState state);
  // Publishes bytes as if they came in on this carrier.
  void inject(Arrived arrived);
  // Delivers everything held back for reordering, last first.
  void flush();

  // Knobs.
  std::function<bool(std::size_t handOver)> lose;  // true drops that hand-over silently
  bool duplicate = false;
  base::Millis delay{0};
  bool reorder = false;
  Handed answer = Handed::passed;
  std::optional<std::size_t> failOn;  // that hand-over (0-based) throws CarrierError
  bool vouch = true;                  // the receiving end says who sent it
  bool linkOpen = true;
  std::set<std::string> unreachable;

  // What went out, in order, and how.
  struct Sent {
    std::string to;
    base::Bytes bytes;
    std::string how;  // send, quiet, linked, on
  };
  std::vector<Sent> sent;
  int starts = 0;
  int stops = 0;

 private:
  base::Task<Handed> handOver(Peer peer, base::Bytes bytes, std::string how);

  std::string id_;
  CarrierTraits traits_;
  std::string account_;
  MemoryWire& wire_;
  base::Clock& clock_;
  bool isLink_;
  CarrierState state_ = CarrierState::up;
  base::Stream<CarrierState> stateChanges_;
  base::Stream<Arrived> arrived_;
  std::vector<std::pair<std::string, base::Bytes>> heldBack_;
  std::vector<std::unique_ptr<base::Timer>> timers_;
  std::shared_ptr<int> link_ = std::make_shared<int>(0);
};

}  // namespace net::testing
