#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/net/sealing/net_crypto.h"
#include "app/net/switchboard/switchboard.h"
#include "app/net/switchboard/tests/fake_fs_engine.h"
#include "app/net/switchboard/tests/memory_carrier.h"
#include "base/main_loop.h"

namespace net::testing {

inline const std::string aliceId = "a11ce000000000000000000000000001";
inline const std::string bobId = "b0b00000000000000000000000000002";
inline const std::string carolId = "ca201000000000000000000000000003";

class FakePeers : public PeerBook {
 public:
  std::optional<Peer> byId(const std::string& id) const override {
    auto it = peers.find(id);
    if (it == peers.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, Peer> peers;
};

class FakeRetirements : public Retirements {
 public:
  bool retired(const std::string& id) const override { return ids.count(id) > 0; }
  std::set<std::string> ids;
};

// One account's device: its carriers on the shared wires and its switchboard.
struct Device {
  std::string me;
  FakePeers peers;
  FakeRetirements moves;
  std::map<std::string, std::unique_ptr<MemoryCarrier>> carriers;
  std::unique_ptr<Switchboard> board;
  std::vector<Received> received;
  std::vector<StrangerGreeting> strangers;
  std::vector<std::string> acked;
  std::vector<base::Subscription> subs;
  std::unique_ptr<FakeFsEngine> fs;

  MemoryCarrier& operator[](const std::string& id) { return *carriers.at(id); }
};

inline CarrierTraits traitsOf(const std::string& id) {
  CarrierTraits t;
  if (id == "lora") {
    t.largest = 200;
    t.parts = 6;
    t.acks = false;
  } else if (id == "sms") {
    t.largest = 133;
    t.parts = 6;
    t.acks = false;
    t.metered = true;
    t.lastResort = true;
  } else if (id == "own" || id == "own-live") {
    t.acks = false;
    t.hidden = true;
  }
  return t;
}

class World {
 public:
  explicit World(base::Clock& clock) : clock_(clock) {}

  // Every device knows every other one with the key they share.
  Device& add(const std::string& me, const std::vector<std::string>& carrierIds, bool withFs = false) {
    auto device = std::make_unique<Device>();
    device->me = me;
    if (withFs) device->fs = std::make_unique<FakeFsEngine>(std::string(31, me[0]) + "1");
    for (const auto& id : carrierIds)
      device->carriers[id] = std::make_unique<MemoryCarrier>(id, traitsOf(id), me, wires_[id], clock_);
    std::vector<Carrier*> list;
    for (const auto& id : carrierIds) list.push_back(device->carriers[id].get());
    device->board = std::make_unique<Switchboard>(list, device->fs.get(), me, device->peers, clock_, &device->moves);
    Device* d = device.get();
    d->subs.push_back(d->board->received().listen([d](const Received& r) { d->received.push_back(r); }));
    d->subs.push_back(d->board->strangers().listen([d](const StrangerGreeting& s) { d->strangers.push_back(s); }));
    d->subs.push_back(d->board->acked().listen([d](const std::string& id) { d->acked.push_back(id); }));
    devices_.push_back(std::move(device));
    for (auto& a : devices_)
      for (auto& b : devices_) a->peers.peers[b->me] = Peer{b->me, keyOf(a->me, b->me), std::nullopt, std::nullopt};
    return *d;
  }

  static base::Bytes keyOf(const std::string& a, const std::string& b) {
    return NetCrypto::sha256(base::bytesOf(a < b ? a + b : b + a));
  }

  // Lets every posted step run.
  static void settle() {
    for (int i = 0; i < 50; ++i) base::drain();
  }

 private:
  base::Clock& clock_;
  std::map<std::string, MemoryWire> wires_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace net::testing
