// Packet frames: direct packets to live ends, federation or the held messages; room frames to members;
// held messages and kept room history with their limits.

#include <algorithm>

#include "relay/held_store/held_store.h"
#include "relay/hub/hub.h"
#include "relay/moves/relay_moves.h"

namespace relay {

namespace {

constexpr std::size_t kMostHeld = 2'000;
constexpr std::int64_t kMostHeldBytes = 8 * 1024 * 1024;
constexpr std::int64_t kHeldExtra = 256;
constexpr std::size_t kMostKept = 5'000;
constexpr std::size_t kMostSmallPayload = 512;

std::uint32_t readU32(base::ByteView bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::int64_t frameBytes(const std::deque<HeldPtr>& list) {
  std::int64_t n = 0;
  for (const auto& item : list)
    n += static_cast<std::int64_t>(item->frame.size());
  return n;
}

base::OrderedJson answer(const char* kind, std::uint32_t seq) {
  base::OrderedJson m;
  m[kind] = seq;
  return m;
}

// The answer to nearly every packet, {"ack":seq,"here":true}, written straight: the bytes the JSON writer
// gives for it, without a document built and dumped per packet.
std::string hereAck(std::uint32_t seq) {
  std::string text = "{\"ack\":";
  text += std::to_string(seq);
  text += ",\"here\":true}";
  return text;
}

}  // namespace

void Hub::packet(const EndPtr& end, base::ByteView bytes) {
  if (bytes.empty() || bytes.size() > kMostFrame) {
    end->socket->close(1009, "too big");
    return;
  }
  const std::uint8_t kind = bytes[0];
  if ((kind == 2 || kind == 3 || kind == 4) && !end->guest) {
    if (end->goesHome && end->homeSerial && end->homeLink) {
      federation_.roomTo(*end->homeSerial, end->id, end->device, base::Bytes(bytes.begin(), bytes.end()),
                         *end->homeLink);
      return;
    }
  }
  if ((kind == 1 || kind == 8) && bytes.size() >= 22) return directPacket(end, bytes);
  if (kind == 4 && bytes.size() >= 18) {
    if (bytes.size() - 17 > kMostSmallPayload) return;
    return roomFrame(end, bytes);
  }
  if ((kind == 2 || kind == 3) && bytes.size() >= 18) return roomFrame(end, bytes);
}

std::vector<EndPtr> Hub::openEnds(const std::string& id, const HubEnd* except) const {
  std::vector<EndPtr> out;
  if (const auto* list = ends_.find(id))
    for (const auto& end : *list)
      if (end.get() != except && end->socket->isOpen() && !end->socket->overBudget()) out.push_back(end);
  return out;
}

void Hub::directPacket(const EndPtr& end, base::ByteView bytes) {
  const std::uint32_t seq = readU32(bytes, 1);
  const std::string to = base::toHex(bytes.subspan(5, 16));
  if (moves_->retired(to)) {
    auto m = answer("nak", seq);
    m["err"] = "moved";
    tell(end->socket, m);
    toldMoved(end, to);
    return;
  }
  const auto fromBytes = base::fromHex(end->id).value_or(base::Bytes(16, 0));
  base::Bytes frame;
  frame.reserve(bytes.size() - 4);
  frame.push_back(1);
  frame.insert(frame.end(), fromBytes.begin(), fromBytes.end());
  frame.insert(frame.end(), bytes.begin() + 21, bytes.end());

  const bool toSelf = to == end->id;
  const auto receivers = openEnds(to, end.get());
  if (!receivers.empty()) {
    catchUp(receivers.front());
    const std::optional<std::string> device = toSelf ? std::optional<std::string>(end->device) : std::nullopt;
    for (const auto& receiver : receivers)
      receiver->socket->add(forDevice(*receiver, frame, device));
    if (end->socket && end->socket->isOpen()) end->socket->add(hereAck(seq));
    return;
  }
  if (!toSelf) {
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<HubEnd> weakEnd = end;
    const base::ByteView payload = bytes.subspan(21);
    auto answerBack = [this, alive, weakEnd, seq, to](std::optional<bool> delivered,
                                                      std::optional<std::string> error) {
      auto end = weakEnd.lock();
      if (!alive.lock() || !end) return;
      if (!error) {
        auto m = answer("ack", seq);
        m["here"] = delivered.value_or(false);
        m["fed"] = true;
        if (!delivered) m["waiting"] = true;
        tell(end->socket, m);
      } else {
        auto m = answer("nak", seq);
        m["err"] = *error;
        tell(end->socket, m);
        if (*error == "moved") toldMoved(end, to);
      }
    };
    if (federation_.pass(to, end->id, payload, answerBack, end->from)) return;
  }
  if (bytes[0] == 8) frame[0] = 8;
  const std::optional<std::string> byDevice =
      toSelf && !end->device.empty() ? std::optional<std::string>(end->device) : std::nullopt;
  if (hold(to, std::move(frame), byDevice)) {
    auto m = answer("ack", seq);
    m["here"] = false;
    // "Held" is said only once the packet is in the held store's file: a relay that dies in between must
    // not have promised what it lost.
    if (HeldStore* s = store()) {
      std::weak_ptr<bool> alive = alive_;
      std::weak_ptr<HubEnd> weakEnd = end;
      s->whenWritten([this, alive, weakEnd, m] {
        auto end = weakEnd.lock();
        if (alive.lock() && end) tell(end->socket, m);
      });
    } else {
      tell(end->socket, m);
    }
  } else {
    auto m = answer("nak", seq);
    m["err"] = "full";
    tell(end->socket, m);
  }
}

void Hub::roomFrame(const EndPtr& end, base::ByteView bytes) {
  const std::uint8_t kind = bytes[0];
  const std::string roomId = base::toHex(bytes.subspan(1, 16));
  const std::string key = keyIn(*end, roomId);
  auto* slot = rooms_.find(key);
  if (!slot) return;
  std::shared_ptr<HubRoom> room = *slot;
  const auto* mine = room->members.find(end->id);
  if (!mine || std::find(mine->begin(), mine->end(), end) == mine->end()) return;

  const auto fromBytes = base::fromHex(end->id).value_or(base::Bytes(16, 0));
  base::Bytes frame;
  frame.reserve(bytes.size() + 16);
  frame.push_back(kind == 4 ? 4 : 2);
  frame.insert(frame.end(), bytes.begin() + 1, bytes.begin() + 17);
  frame.insert(frame.end(), fromBytes.begin(), fromBytes.end());
  frame.insert(frame.end(), bytes.begin() + 17, bytes.end());

  const bool restricted = kind != 4 && room->owner && !room->writers.count(end->id);
  if (restricted && kind == 3) {
    base::OrderedJson m;
    m["room"] = roomId;
    m["ro"] = "refused";
    tell(end->socket, m);
    return;
  }
  if (kind == 3 || kind == 4) keep(key, room->tokenHash, frame);
  std::int64_t writes = 0;
  for (const auto& [id, list] : room->members) {
    if (restricted && !room->writers.count(id)) continue;
    for (const auto& member : list) {
      if (member == end || !member->socket->isOpen() || member->socket->overBudget()) continue;
      member->socket->add(frame);
      ++writes;
    }
  }
  if (traffic_)
    traffic_->room(roomId, static_cast<std::int64_t>(bytes.size()),
                   static_cast<std::int64_t>(frame.size()) * writes);
}

base::Bytes Hub::forDevice(const HubEnd& end, base::ByteView frame,
                           const std::optional<std::string>& device) {
  base::Bytes out(frame.begin(), frame.end());
  if (!out.empty() && out[0] == 8) out[0] = 1;
  if (end.stamps && device && !device->empty()) return stamped(out, *device);
  return out;
}

base::Bytes Hub::stamped(base::ByteView frame, const std::string& device) {
  // The length goes into one byte: count bytes, and never cut inside a character.
  std::size_t n = std::min<std::size_t>(device.size(), 255);
  while (n > 0 && n < device.size() && (static_cast<unsigned char>(device[n]) & 0xc0) == 0x80)
    --n;
  base::Bytes out;
  out.reserve(frame.size() + 1 + n);
  out.push_back(7);
  out.insert(out.end(), frame.begin() + 1, frame.begin() + std::min<std::size_t>(17, frame.size()));
  out.push_back(static_cast<std::uint8_t>(n));
  out.insert(out.end(), device.begin(), device.begin() + static_cast<std::ptrdiff_t>(n));
  if (frame.size() > 17) out.insert(out.end(), frame.begin() + 17, frame.end());
  return out;
}

std::optional<bool> Hub::deliver(const std::string& to, const std::string& from, base::ByteView payload) {
  // The outbound frame adds 17 bytes; clients take frames of the inbound limit at most.
  if (!isHex(to, 32) || !isHex(from, 32) || payload.empty() || payload.size() > kMostFrame - 17)
    return std::nullopt;
  if (moves_->retired(to) || moves_->retired(from)) return std::nullopt;
  const auto fromBytes = *base::fromHex(from);
  base::Bytes frame;
  frame.reserve(17 + payload.size());
  frame.push_back(1);
  frame.insert(frame.end(), fromBytes.begin(), fromBytes.end());
  frame.insert(frame.end(), payload.begin(), payload.end());
  const auto receivers = openEnds(to, nullptr);
  if (!receivers.empty()) {
    catchUp(receivers.front());
    for (const auto& receiver : receivers)
      receiver->socket->add(frame);
    return true;
  }
  if (hold(to, std::move(frame), std::nullopt)) return false;
  return std::nullopt;
}

void Hub::goesHome(const EndPtr& end) {
  const auto link = federation_.homeLinkNumber();
  if (!link) return;
  end->goesHome = true;
  end->homeLink = *link;
  end->homeSerial = ++homeCount_;
  homeEnds_.put(*end->homeSerial, end);
}

void Hub::toldMoved(const EndPtr& end, const std::string& id) {
  if (!end->movedTold.insert(id).second) return;
  const auto statement = moves_->statementOf(id);
  if (!statement) return;
  base::OrderedJson m;
  m["moved"] = id;
  m["move"] = *statement;
  tell(end->socket, m);
}

// Held messages.

bool Hub::hold(const std::string& id, base::Bytes frame, std::optional<std::string> byDevice) {
  auto& list = held_.getOrAdd(id);
  const auto length = static_cast<std::int64_t>(frame.size());
  if (list.size() >= kMostHeld || frameBytes(list) + length > kMostHeldBytes ||
      heldBytes_ + length + kHeldExtra > config_.heldBudget) {
    if (list.empty()) held_.erase(id);
    return false;
  }
  auto item = std::make_shared<HeldItem>();
  item->at = clock_.now();
  item->byDevice = std::move(byDevice);
  item->frame = std::move(frame);
  if (mayStore())
    if (HeldStore* s = store()) item->seq = s->addMail(id, item->at, item->byDevice, item->frame);
  list.push_back(item);
  heldBytes_ += length + kHeldExtra;
  return true;
}

void Hub::holdAgain(const std::string& id, const std::vector<HeldPtr>& packets) {
  const auto* current = held_.find(id);
  const std::size_t count = current ? current->size() : 0;
  std::int64_t bytes = current ? frameBytes(*current) : 0;
  std::vector<HeldPtr> back;
  std::size_t i = packets.size();
  for (; i > 0; --i) {
    const auto& item = packets[i - 1];
    const auto length = static_cast<std::int64_t>(item->frame.size());
    if (count + back.size() >= kMostHeld || bytes + length > kMostHeldBytes ||
        heldBytes_ + length + kHeldExtra > config_.heldBudget)
      break;
    bytes += length;
    heldBytes_ += length + kHeldExtra;
    back.push_back(item);
  }
  for (std::size_t j = 0; j < i; ++j)
    unstore(*packets[j]);
  if (back.empty()) return;
  auto& list = held_.getOrAdd(id);
  for (const auto& item : back)
    list.push_front(item);
}

std::size_t Hub::handOverHeld(const EndPtr& end, std::function<void()>& start) {
  auto taken = held_.take(end->id);
  if (!taken) return 0;
  std::deque<HeldPtr> stay;
  auto packets = std::make_shared<std::vector<HeldPtr>>();
  const std::int64_t cutoff = clock_.now() - kAgeMs;
  for (auto& item : *taken) {
    if (item->byDevice && *item->byDevice == end->device) {
      stay.push_back(item);
      continue;
    }
    heldBytes_ -= static_cast<std::int64_t>(item->frame.size()) + kHeldExtra;
    if (item->at <= cutoff) {
      unstore(*item);
    } else {
      packets->push_back(item);
    }
  }
  if (!stay.empty()) held_.put(end->id, std::move(stay));
  if (packets->empty()) return 0;
  std::vector<base::Bytes> frames;
  frames.reserve(packets->size());
  for (const auto& item : *packets)
    frames.push_back(forDevice(*end, item->frame, item->byDevice));
  std::weak_ptr<bool> alive = alive_;
  auto next = std::make_shared<std::size_t>(0);
  auto gone = [this, alive, packets, next] {
    if (!alive.lock() || *next >= packets->size()) return;
    unstore(*(*packets)[(*next)++]);
  };
  const std::string id = end->id;
  auto notGiven = [this, alive, packets, id](std::size_t n) {
    if (!alive.lock()) return;
    n = std::min(n, packets->size());
    holdAgain(id, std::vector<HeldPtr>(packets->end() - static_cast<std::ptrdiff_t>(n), packets->end()));
  };
  const std::size_t n = packets->size();
  auto socket = end->socket;
  start = [socket, frames = std::move(frames), gone, notGiven]() mutable {
    socket->handOver(std::move(frames), notGiven, gone);
  };
  return n;
}

// Packets held while every end of the id was over its wire budget go out, ahead of the next packet, once
// an end takes packets again.
void Hub::catchUp(const EndPtr& end) {
  if (!held_.contains(end->id)) return;
  std::function<void()> start;
  handOverHeld(end, start);
  if (start) start();
}

int Hub::toRead(const std::string& id) const {
  const auto* list = held_.find(id);
  if (!list) return 0;
  const std::int64_t cutoff = clock_.now() - kAgeMs;
  int n = 0;
  for (const auto& item : *list)
    if (item->at > cutoff && !item->byDevice && !item->quiet()) ++n;
  return n;
}

std::size_t Hub::heldCount(const std::string& id) const {
  const auto* list = held_.find(id);
  return list ? list->size() : 0;
}

void Hub::keep(const std::string& key, const std::string& hash, base::Bytes frame, HeldPtr loaded) {
  KeptRoom* room = kept_.find(key);
  if (!room || room->hash != hash) {
    if (room) {
      keptBytes_ -= room->bytes;
      for (auto& item : room->frames)
        unstore(*item);
    }
    room = &kept_.put(key, KeptRoom{{}, hash, 0});
  }
  HeldPtr item = loaded;
  if (!item) {
    item = std::make_shared<HeldItem>();
    item->frame = std::move(frame);
    item->at = clock_.now();
    if (mayStore())
      if (HeldStore* s = store()) item->seq = s->addKept(key, hash, item->at, item->frame);
  }
  const auto length = static_cast<std::int64_t>(item->frame.size());
  room->frames.push_back(item);
  room->bytes += length;
  keptBytes_ += length;
  while (room->frames.size() > kMostKept || (room->bytes > config_.keptRoomBytes && room->frames.size() > 1))
    removeOldestKept(key, *room);
  while (keptBytes_ > config_.keptBudget && !kept_.empty()) {
    std::string biggest;
    std::size_t most = 0;
    bool found = false;
    for (const auto& [k, r] : kept_) {
      if (!found || r.frames.size() > most) {
        biggest = k;
        most = r.frames.size();
        found = true;
      }
    }
    KeptRoom* victim = kept_.find(biggest);
    if (victim->frames.empty()) {
      kept_.erase(biggest);
    } else {
      removeOldestKept(biggest, *victim);
    }
  }
}

void Hub::removeOldestKept(const std::string& key, KeptRoom& room) {
  (void)key;
  HeldPtr item = room.frames.front();
  room.frames.pop_front();
  const auto length = static_cast<std::int64_t>(item->frame.size());
  room.bytes -= length;
  keptBytes_ -= length;
  unstore(*item);
}

void Hub::unstore(HeldItem& item) {
  if (item.seq > 0 && store_) store_->drop(item.seq);
  item.seq = 0;
}

bool Hub::mayStore() const {
  return !traffic_ || !traffic_->driveLow();
}

HeldStore* Hub::store() {
  if (!storeMade_) {
    storeMade_ = true;
    if (config_.storeHeld && (config_.heldFolder || config_.folder))
      store_ = std::make_unique<HeldStore>(
          config_.heldFolder ? *config_.heldFolder : *config_.folder / "held", clock_, worker_);
  }
  return store_.get();
}

void Hub::loadHeld() {
  HeldStore* s = store();
  if (!s) return;
  const auto records = s->load();
  if (s->since() && since_ >= *s->since()) since_ = *s->since();
  const std::int64_t cutoff = clock_.now() - kAgeMs;
  std::unordered_map<std::string, std::int64_t> loadedBytes;
  for (const auto& record : records) {
    auto item = std::make_shared<HeldItem>();
    item->frame = record.frame;
    item->at = record.at;
    item->seq = record.seq;
    item->byDevice = record.byDevice;
    const auto length = static_cast<std::int64_t>(item->frame.size());
    if (record.to && record.at > cutoff) {
      auto& list = held_.getOrAdd(*record.to);
      auto& bytes = loadedBytes[*record.to];
      if (list.size() < kMostHeld && bytes + length <= kMostHeldBytes &&
          heldBytes_ + length + kHeldExtra <= config_.heldBudget) {
        list.push_back(item);
        bytes += length;
        heldBytes_ += length + kHeldExtra;
        continue;
      }
      if (list.empty()) held_.erase(*record.to);
    } else if (record.room && record.hash && record.at > cutoff && isHex(*record.hash, 64)) {
      keep(*record.room, *record.hash, {}, item);
      continue;
    }
    s->drop(record.seq);
  }
}

void Hub::retire(const std::string& id) {
  if (const auto* list = ends_.find(id))
    for (const auto& end : std::vector<EndPtr>(*list))
      end->socket->close(4410, "moved");
  for (const auto& key : guestEnds_.keys()) {
    EndPtr* guest = guestEnds_.find(key);
    if (guest && (*guest)->id == id) {
      EndPtr end = *guest;
      guestEnds_.erase(key);
      guestLeft(end);
    }
  }
  if (auto list = held_.take(id)) {
    for (auto& item : *list) {
      heldBytes_ -= static_cast<std::int64_t>(item->frame.size()) + kHeldExtra;
      unstore(*item);
    }
  }
}

void Hub::moveChanged(MoveEntry& entry, MoveChange change) {
  const std::string oldId = entry.move.oldId();
  switch (change) {
    case MoveChange::taken:
      retire(oldId);
      entry.holder = !entry.contest && !entry.wasnt ? moves_->follow(entry.move.newId()) : oldId;
      break;
    case MoveChange::contested:
      entry.holder = oldId;
      break;
    case MoveChange::settled: {
      const auto claims = entry.claims();
      if (claims.size() == 1) {
        const std::string to = moves_->follow(claims.front()->newId());
        const auto listeners = moveListeners;
        for (const auto& listener : listeners)
          listener(oldId, to);
      }
      break;
    }
    default:
      break;
  }
  federation_.tellMove(entry.toJson(false));
  scheduleMovesSave();
}

// Saves of the ledger are gathered for 2 s instead of rewriting the file on every change.
void Hub::scheduleMovesSave() {
  if (movesSave_ || stopped_) return;
  std::weak_ptr<bool> alive = alive_;
  movesSave_ = clock_.after(2'000, [this, alive] {
    if (!alive.lock()) return;
    movesSave_ = 0;
    moves_->save();
  });
}

std::vector<HeldPtr> Hub::keptFor(const std::deque<HeldPtr>& frames, std::int64_t now,
                                  std::optional<std::int64_t> after) {
  const std::int64_t cutoff = now - kAgeMs;
  std::vector<HeldPtr> out;
  if (after && *after >= 0) {
    for (const auto& item : frames)
      if (item->at > cutoff && item->at > *after) out.push_back(item);
    return out;
  }
  for (auto it = frames.rbegin(); it != frames.rend() && out.size() < 300; ++it) {
    if ((*it)->at <= cutoff) break;
    out.push_back(*it);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::int64_t> Hub::oldestKept() const {
  std::optional<std::int64_t> oldest;
  for (const auto& [key, room] : kept_)
    if (!room.frames.empty() && (!oldest || room.frames.front()->at < *oldest))
      oldest = room.frames.front()->at;
  for (const auto& [id, list] : held_)
    if (!list.empty() && (!oldest || list.front()->at < *oldest)) oldest = list.front()->at;
  return oldest;
}

LinkedMap<std::string, std::int64_t> Hub::keptByRoom() const {
  LinkedMap<std::string, std::int64_t> out;
  for (const auto& [key, room] : kept_) {
    const std::string name = key.rfind("ro:", 0) == 0 ? key.substr(3) : key;
    out.getOrAdd(name) += room.bytes;
  }
  return out;
}

}  // namespace relay
