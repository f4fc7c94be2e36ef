#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/switchboard/carrier.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

class OwnRoom;

// One of the two routes to the account's other devices through its own room: "own" frames the relay keeps
// for devices that are away, "own-live" frames it only passes to the devices there. Hidden: only a send
// that names the route uses it.
class OwnRoute : public Carrier {
 public:
  OwnRoute(OwnRoom& room, std::string id, bool keeps) : room_(room), id_(std::move(id)), keeps_(keeps) {}

  std::string id() const override { return id_; }
  std::string name() const override { return "Relay server"; }
  std::string about() const override;
  CarrierTraits traits() const override;
  CarrierState state() const override;
  base::Stream<CarrierState>& stateChanges() override { return stateChanges_; }
  std::optional<std::string> problem() const override;
  base::Stream<Arrived>& arrived() override;
  // The room follows the relay carrier; the switchboard's start and stop leave it alone.
  base::Task<void> start() override { co_return; }
  base::Task<void> stop() override { co_return; }
  bool reaches(const Peer& peer) const override;
  base::Task<Handed> send(Peer peer, base::Bytes bytes) override;
  base::Task<Handed> sendQuiet(Peer peer, base::Bytes bytes) override;

 private:
  friend class OwnRoom;
  OwnRoom& room_;
  std::string id_;
  bool keeps_;
  base::Stream<CarrierState> stateChanges_;
  base::Stream<Arrived> none_;
};

// The owner-only room on the relay where the devices of one account meet. Its names come from the
// own-devices key all devices share, so only they can join; the relay admits only the owner's identity.
class OwnRoom {
 public:
  using Settle = std::function<base::Task<void>()>;
  using Recall = std::function<std::string(const std::string& key)>;
  using Remember = std::function<void(const std::string& key, const std::string& value)>;

  struct Names {
    std::string base;   // 32 hex
    std::string room;   // 32 hex
    std::string token;  // 64 hex
  };

  OwnRoom(Settle settle, HubCarrier& hub, std::string device, base::Bytes key, Recall recall,
          Remember remember, base::Clock& clock = base::Clock::current());
  ~OwnRoom();
  OwnRoom(const OwnRoom&) = delete;
  OwnRoom& operator=(const OwnRoom&) = delete;

  void start();
  base::Task<void> dispose();
  bool isFor(const HubCarrier& hub, base::ByteView key) const;

  // Sibling devices by name with the time last heard, least recently heard first.
  std::vector<std::pair<std::string, std::int64_t>> heard();
  bool siblings() { return !heard().empty(); }
  base::Stream<std::string>& firstHeard() { return firstHeard_; }
  std::string me() const { return hub_.signerId(); }
  const std::string& device() const { return device_; }
  const Names& names() const { return names_; }
  // Where the last hello that the relay held is noted.
  std::string helloKey() const;

  CarrierState state() const { return state_; }
  base::Stream<CarrierState>& stateChanges() { return stateChanges_; }
  bool inRoom() const { return inRoom_; }
  bool joining() const;
  base::Task<bool> whenIn();
  base::Task<Delivery> keepOnce(std::string envelopeId, std::function<base::Task<Delivery>()> send);

  OwnRoute& kept() { return kept_; }
  OwnRoute& live() { return live_; }

  static Names namesOf(base::ByteView key, base::ByteView owner);
  static base::Bytes frame(const std::string& device, base::ByteView packet);
  // The sending device and the packet, or nothing for a frame this room does not read.
  static std::optional<std::pair<std::string, base::Bytes>> unframe(base::ByteView body);
  static bool goodDeviceName(const std::string& name) { return !name.empty() && name.size() <= 64; }

  static constexpr base::Millis joinWait{5'000};
  static constexpr base::Millis keptWait{5'000};
  static constexpr std::int64_t writeHeardEveryMs = 3'600'000;
  static constexpr std::int64_t forgetAfterMs = 5'184'000'000;
  static constexpr std::size_t mostHeard = 8;
  static constexpr std::size_t mostKeptIds = 1000;

 private:
  friend class OwnRoute;

  std::int64_t now() const { return clock_.epochMs(); }
  std::string place() const;
  std::string heardKey() const { return "own_room_heard|" + names_.room; }
  std::string settleKey() const;
  std::int64_t after() const;
  void settledAt(std::int64_t at);
  base::Task<void> settleLater(std::string key, std::int64_t at);
  void join();
  void hubChanged(CarrierState state);
  void event(const RoomEvent& event);
  void packet(const RoomPacket& packet);
  void hear(const std::string& name);
  void forget();
  void readHeard();
  void restate();
  base::Task<Handed> put(base::Bytes packet, bool keep);

  Settle settle_;
  HubCarrier& hub_;
  std::string device_;
  base::Bytes key_;
  Recall recall_;
  Remember remember_;
  base::Clock& clock_;
  Names names_;
  OwnRoute kept_;
  OwnRoute live_;
  CarrierState state_ = CarrierState::off;
  bool started_ = false;
  bool inRoom_ = false;
  bool ended_ = false;
  base::Stream<Arrived> arrivals_;
  base::Stream<std::string> firstHeard_;
  base::Stream<CarrierState> stateChanges_;
  base::LinkedMap<std::string, std::int64_t> heard_;
  std::map<std::string, std::int64_t> saved_;
  base::LinkedMap<std::string, bool> keptIds_;
  std::map<std::string, base::Task<Delivery>> inFlight_;
  std::vector<base::Subscription> subscriptions_;
  base::Lifetime lifetime_;
};

}  // namespace net
