#pragma once

// Two devices' direct carriers joined back to back: every packet crosses as bytes and arrives with the
// handle of the line it came on, the far end vouching for its proved account. Beside each end, the direct
// network as the ledger check sees it over that one line.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/ledger/direct_lines.h"
#include "app/net/switchboard/carrier.h"

namespace net::testing {

class LoopbackEnd : public Carrier {
 public:
  LoopbackEnd(std::string account, std::string node) : account_(std::move(account)), node_(std::move(node)) {}

  static void join(LoopbackEnd& a, LoopbackEnd& b) {
    a.far_ = &b;
    b.far_ = &a;
  }
  void setOpen(bool open) {
    open_ = open;
    if (far_) far_->open_ = open;
  }

  std::string id() const override { return "p2p"; }
  std::string name() const override { return "Direct"; }
  std::string about() const override { return "back to back"; }
  CarrierTraits traits() const override { return CarrierTraits{}; }
  CarrierState state() const override { return CarrierState::up; }
  base::Stream<CarrierState>& stateChanges() override { return states_; }
  std::optional<std::string> problem() const override { return std::nullopt; }
  base::Stream<Arrived>& arrived() override { return arrived_; }
  base::Task<void> start() override { co_return; }
  base::Task<void> stop() override { co_return; }
  bool reaches(const Peer& peer) const override { return open_ && far_ && peer.id == far_->account_; }
  bool linked(const Peer& peer) const override { return reaches(peer); }
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override {
    return cross(std::move(peer), std::move(bytes));
  }
  base::Task<Handed> sendLinked(Peer peer, base::Bytes bytes) override {
    return cross(std::move(peer), std::move(bytes));
  }
  base::Task<Handed> sendOn(Peer peer, std::shared_ptr<void> link, base::Bytes bytes) override {
    if (link != line) throw CarrierError("that line is closed");
    return cross(std::move(peer), std::move(bytes));
  }

  const std::string& account() const { return account_; }
  const std::string& node() const { return node_; }
  LoopbackEnd* far() const { return far_; }
  bool open() const { return open_; }
  std::shared_ptr<int> line = std::make_shared<int>(0);
  int crossed = 0;

 private:
  base::Task<Handed> cross(Peer peer, base::Bytes bytes) {
    if (!reaches(peer)) throw CarrierError("no line to them is open now");
    ++crossed;
    Arrived a;
    a.carrier = "p2p";
    a.bytes = std::move(bytes);
    a.link = far_->line;
    a.from = account_;
    far_->arrived_.add(std::move(a));
    co_return Handed::passed;
  }

  std::string account_;
  std::string node_;
  LoopbackEnd* far_ = nullptr;
  bool open_ = false;
  base::Stream<CarrierState> states_;
  base::Stream<Arrived> arrived_;
};

// The direct network of one end: on, and one line that is open or not.
class LoopbackLines : public DirectLines {
 public:
  explicit LoopbackLines(LoopbackEnd& end) : end_(end) {}

  void changed() { changes_.add(0); }

  bool on() const override { return switchedOn; }
  bool away() const override { return false; }
  bool neverIdles() const override { return true; }
  base::Task<void> up() override {
    ++ups;
    co_return;
  }
  base::Task<void> meet(std::string friendId, std::int64_t) override {
    met.push_back(friendId);
    co_return;
  }
  bool mayLink(const std::string& friendId) const override {
    return end_.far() && friendId == end_.far()->account();
  }
  std::vector<std::string> devicesOf(const std::string& friendId) const override {
    if (!mayLink(friendId)) return {};
    return {end_.far()->node()};
  }
  void reach(const std::string& node, const std::string&) override { reached.push_back(node); }
  std::shared_ptr<void> lineTo(const std::string& friendId, const std::string& node) const override {
    if (!end_.open() || !mayLink(friendId) || node != end_.far()->node()) return nullptr;
    return end_.line;
  }
  std::vector<DirectLine> links() const override {
    if (!end_.open() || !end_.far()) return {};
    return {DirectLine{end_.far()->account(), end_.far()->node()}};
  }
  bool linkedToSomeone() const override { return end_.open(); }
  std::optional<DirectLine> lineOf(const std::shared_ptr<void>& link) const override {
    if (!end_.open() || link != end_.line) return std::nullopt;
    return DirectLine{end_.far()->account(), end_.far()->node()};
  }
  base::Stream<int>& changes() override { return changes_; }

  bool switchedOn = true;
  int ups = 0;
  std::vector<std::string> met, reached;

 private:
  LoopbackEnd& end_;
  base::Stream<int> changes_;
};

}  // namespace net::testing
