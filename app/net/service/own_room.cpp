#include "app/net/service/own_room.h"

#include <glib.h>

#include <algorithm>

#include "app/net/relays/official_relays.h"
#include "app/net/sealing/net_crypto.h"
#include "base/json.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

// Shared by every device of every account: changing either is a wire break between one's own devices.
constexpr std::string_view kRoomLabel = "zelko-own-devices room v1|";
constexpr std::string_view kTokenLabel = "zelko-own-devices token v1|";
constexpr const char* kNotConnected = "not connected to the relay server";
constexpr const char* kNotInRoom = "not in that room";

base::Bytes labelled(std::string_view label, base::ByteView key) {
  base::Bytes bytes(label.begin(), label.end());
  bytes.insert(bytes.end(), key.begin(), key.end());
  return bytes;
}

std::optional<std::int64_t> integerOf(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(text);
}

}  // namespace

std::string OwnRoute::about() const {
  return "Through a server on the internet. Works between any two networks; the server sees who talks to "
         "whom, never what is said.";
}

CarrierTraits OwnRoute::traits() const {
  CarrierTraits t;
  t.largest = 61440;
  t.parts = 1;
  t.metered = false;
  t.acks = false;
  t.lastResort = false;
  t.ackWait = std::chrono::seconds(4);
  t.hidden = true;
  return t;
}

CarrierState OwnRoute::state() const {
  return room_.state();
}

std::optional<std::string> OwnRoute::problem() const {
  return room_.hub_.problem();
}

base::Stream<Arrived>& OwnRoute::arrived() {
  // Everything that comes in, kept or live, arrives on the live route.
  return keeps_ ? none_ : room_.arrivals_;
}

bool OwnRoute::reaches(const Peer& peer) const {
  return peer.id == room_.me();
}

base::Task<Handed> OwnRoute::send(Peer peer, base::Bytes bytes) {
  if (!reaches(peer)) throw CarrierError(kNotInRoom);
  co_return co_await room_.put(std::move(bytes), keeps_);
}

base::Task<Handed> OwnRoute::sendQuiet(Peer peer, base::Bytes bytes) {
  if (!reaches(peer)) throw CarrierError(kNotInRoom);
  co_return co_await room_.put(std::move(bytes), false);
}

OwnRoom::OwnRoom(Settle settle, HubCarrier& hub, std::string device, base::Bytes key, Recall recall,
                 Remember remember, base::Clock& clock)
    : settle_(std::move(settle)),
      hub_(hub),
      device_(std::move(device)),
      key_(std::move(key)),
      recall_(std::move(recall)),
      remember_(std::move(remember)),
      clock_(clock),
      names_(namesOf(key_, hub.signerKey())),
      kept_(*this, "own", true),
      live_(*this, "own-live", false) {
  readHeard();
}

OwnRoom::~OwnRoom() {
  subscriptions_.clear();
}

OwnRoom::Names OwnRoom::namesOf(base::ByteView key, base::ByteView owner) {
  Names names;
  names.base = NetCrypto::hex(NetCrypto::sha256(labelled(kRoomLabel, key))).substr(0, 32);
  names.room = relay::wire::ownedRoomName(relay::wire::kAdminsOnlyRoom, NetCrypto::unhex(names.base), owner);
  names.token = NetCrypto::hex(NetCrypto::sha256(labelled(kTokenLabel, key)));
  return names;
}

base::Bytes OwnRoom::frame(const std::string& device, base::ByteView packet) {
  base::Bytes body;
  body.reserve(2 + device.size() + packet.size());
  body.push_back(1);
  body.push_back(static_cast<std::uint8_t>(device.size()));
  body.insert(body.end(), device.begin(), device.end());
  body.insert(body.end(), packet.begin(), packet.end());
  return body;
}

std::optional<std::pair<std::string, base::Bytes>> OwnRoom::unframe(base::ByteView body) {
  if (body.size() < 3 || body[0] != 1) return std::nullopt;
  const std::size_t n = body[1];
  if (n < 1 || n > 64 || body.size() <= n + 2) return std::nullopt;
  const char* name = reinterpret_cast<const char*>(body.data() + 2);
  if (!g_utf8_validate_len(name, n, nullptr)) return std::nullopt;
  return std::make_pair(std::string(name, n), base::Bytes(body.begin() + 2 + n, body.end()));
}

bool OwnRoom::isFor(const HubCarrier& hub, base::ByteView key) const {
  return &hub == &hub_ && std::equal(key.begin(), key.end(), key_.begin(), key_.end());
}

std::string OwnRoom::place() const {
  return roomsKeptAt(hub_.url(), hub_.roomStore());
}

std::string OwnRoom::settleKey() const {
  return "own_room_at|" + device_ + "|" + place() + "|" + names_.room;
}

std::string OwnRoom::helloKey() const {
  return "own_hello|" + device_ + "|" + place() + "|" + names_.room;
}

std::int64_t OwnRoom::after() const {
  const auto at = integerOf(recall_(settleKey()));
  return at && *at > 5000 ? *at - 5000 : 0;
}

void OwnRoom::settledAt(std::int64_t at) {
  if (ended_) return;
  // The key as it stands now: the relay's rooms place may change before the hook is done.
  (void)settleLater(settleKey(), at);
}

base::Task<void> OwnRoom::settleLater(std::string key, std::int64_t at) {
  co_await base::boundTo(lifetime_);
  const base::Millis soon{0};
  co_await base::sleep(soon, clock_);
  try {
    if (settle_) co_await settle_();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return;
  }
  if (ended_) co_return;
  remember_(key, std::to_string(at));
}

void OwnRoom::start() {
  if (started_ || ended_ || !goodDeviceName(device_)) return;
  started_ = true;
  subscriptions_.push_back(hub_.roomPackets().listen([this](const RoomPacket& p) { packet(p); }));
  subscriptions_.push_back(hub_.roomEvents().listen([this](const RoomEvent& e) { event(e); }));
  subscriptions_.push_back(hub_.stateChanges().listen([this](const CarrierState& s) { hubChanged(s); }));
  // A carrier that is not signed in would hold the join until it is; the state change joins then instead.
  if (hub_.state() == CarrierState::up) join();
  restate();
}

void OwnRoom::join() {
  base::Json ro = {{"base", names_.base}, {"owner", NetCrypto::hex(hub_.signerKey())}, {"only", true}};
  std::weak_ptr<void> alive = lifetime_.token();
  auto task = hub_.join(
      names_.room, names_.token, [this, alive]() -> std::int64_t { return alive.lock() ? after() : 0; }, ro,
      [this, alive](std::int64_t at) {
        if (alive.lock()) settledAt(at);
      });
  // The room events tell how the join went.
  task.whenDone([task] {
    try {
      (void)task.result();
    } catch (...) {
    }
  });
}

void OwnRoom::hubChanged(CarrierState state) {
  if (state == CarrierState::up) {
    std::weak_ptr<void> alive = lifetime_.token();
    // Later, so that a burst of state changes joins once.
    base::post([this, alive] {
      if (!alive.lock()) return;
      if (started_ && !ended_ && hub_.state() == CarrierState::up && !hub_.joins(names_.room)) join();
    });
  } else {
    inRoom_ = false;
  }
  restate();
}

void OwnRoom::event(const RoomEvent& e) {
  if (e.room != names_.room) return;
  if (e.members) {
    inRoom_ = hub_.state() == CarrierState::up && hub_.joins(names_.room);
  } else if (e.lost || e.out) {
    inRoom_ = false;
  }
  restate();
}

void OwnRoom::restate() {
  CarrierState next = hub_.state();
  if (!started_ || ended_) {
    next = CarrierState::off;
  } else if (next == CarrierState::up) {
    next = inRoom_ ? CarrierState::up : CarrierState::connecting;
  }
  if (next == state_) return;
  state_ = next;
  stateChanges_.add(next);
  kept_.stateChanges_.add(next);
  live_.stateChanges_.add(next);
}

bool OwnRoom::joining() const {
  return started_ && !ended_ && !inRoom_ && hub_.state() == CarrierState::up && hub_.joins(names_.room);
}

void OwnRoom::packet(const RoomPacket& p) {
  if (ended_ || p.room != names_.room || p.from != me()) return;
  auto framed = unframe(p.bytes);
  // Its own frames come back replayed from the history or echoed.
  if (!framed || framed->first == device_) return;
  hear(framed->first);
  Arrived arrived;
  arrived.carrier = "own-live";
  arrived.bytes = std::move(framed->second);
  arrived.from = me();
  arrived.device = framed->first;
  arrivals_.add(std::move(arrived));
}

void OwnRoom::hear(const std::string& name) {
  const std::int64_t at = now();
  forget();
  const bool fresh = !heard_.erase(name);
  heard_.set(name, at);
  forget();
  auto savedAt = saved_.find(name);
  if (!fresh && savedAt != saved_.end() && at - savedAt->second < writeHeardEveryMs) return;
  saved_[name] = at;
  base::OrderedJson list = base::OrderedJson::object();
  for (const auto& [device, when] : heard_)
    list[device] = when;
  remember_(heardKey(), base::compact(list));
  if (fresh && !ended_) firstHeard_.add(name);
}

void OwnRoom::forget() {
  const std::int64_t at = now();
  heard_.eraseIf([&](const auto& item) { return item.second < at - forgetAfterMs; });
  heard_.dropOldestBeyond(mostHeard);
  std::erase_if(saved_, [&](const auto& item) { return !heard_.contains(item.first); });
}

void OwnRoom::readHeard() {
  const auto stored = base::parseJson(recall_(heardKey()));
  if (stored && stored->is_object()) {
    std::vector<std::pair<std::string, std::int64_t>> entries;
    for (const auto& [device, when] : stored->items())
      if (device != device_ && when.is_number_integer())
        entries.emplace_back(device, when.get<std::int64_t>());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [device, when] : entries) {
      heard_.set(device, when);
      saved_[device] = when;
    }
  }
  forget();
}

std::vector<std::pair<std::string, std::int64_t>> OwnRoom::heard() {
  forget();
  std::vector<std::pair<std::string, std::int64_t>> list;
  for (const auto& [device, when] : heard_)
    list.emplace_back(device, when);
  return list;
}

base::Task<Handed> OwnRoom::put(base::Bytes packet, bool keep) {
  if (hub_.state() != CarrierState::up) throw CarrierError(kNotConnected);
  // A relay that keeps its rooms on itself under its own address keeps no history worth the name.
  if (!inRoom_ || (keep && hub_.roomStore() && *hub_.roomStore() == hub_.url()))
    throw CarrierError(kNotInRoom);
  hub_.sendRoom(names_.room, frame(device_, packet), keep);
  if (!keep) co_return Handed::passed;
  const base::Millis wait = keptWait;
  if (!co_await hub_.alive(wait, true)) throw CarrierError("the relay server did not answer");
  co_return Handed::held;
}

base::Task<bool> OwnRoom::whenIn() {
  if (inRoom_) co_return true;
  if (!joining()) co_return false;
  base::Completer<void> settled;
  base::Subscription watching = stateChanges_.listen([this, settled](const CarrierState&) mutable {
    if (!joining() && !settled.isCompleted()) settled.complete();
  });
  const base::Millis wait = joinWait;
  try {
    co_await base::timeout(settled.task(), wait, clock_);
  } catch (const base::TimeoutError&) {
  }
  co_return inRoom_;
}

base::Task<Delivery> OwnRoom::keepOnce(std::string envelopeId, std::function<base::Task<Delivery>()> send) {
  if (keptIds_.contains(envelopeId)) {
    Delivery d;
    d.id = envelopeId;
    d.via = "own";
    d.handed = Handed::held;
    d.reasons = {"own"};
    co_return d;
  }
  if (auto it = inFlight_.find(envelopeId); it != inFlight_.end()) {
    base::Task<Delivery> pending = it->second;
    co_return co_await pending;
  }
  base::Task<Delivery> sending = send();
  inFlight_[envelopeId] = sending;
  std::weak_ptr<void> alive = lifetime_.token();
  // Booked whoever waits: the first caller may stop waiting before the relay answers.
  sending.whenDone([this, alive, envelopeId, sending] {
    if (!alive.lock()) return;
    if (auto it = inFlight_.find(envelopeId); it != inFlight_.end() && it->second.state() == sending.state())
      inFlight_.erase(it);
    if (sending.hasError()) return;
    const Delivery& d = sending.result();
    if (d.via == "own" && d.handed == Handed::held) {
      keptIds_.put(envelopeId, true);
      keptIds_.dropOldestBeyond(mostKeptIds);
    }
  });
  co_return co_await sending;
}

base::Task<void> OwnRoom::dispose() {
  if (ended_) co_return;
  ended_ = true;
  for (auto& s : subscriptions_)
    s.cancel();
  subscriptions_.clear();
  if (started_ && hub_.joins(names_.room)) hub_.leave(names_.room);
  inRoom_ = false;
  restate();
  arrivals_.close();
  firstHeard_.close();
  co_return;
}

}  // namespace net
