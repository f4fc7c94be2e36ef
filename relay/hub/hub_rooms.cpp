// Rooms with their token, owner rules and history for joiners; presence of watched ids; lookers.

#include <algorithm>
#include <chrono>

#include "relay/hub/hub.h"
#include "relay/hub/hub_crypto.h"
#include "relay/wire/hub_wire.h"

namespace relay {

namespace {

constexpr std::size_t kMostRooms = 50'000;
constexpr std::size_t kMostMembers = 64;
constexpr std::size_t kMostGrants = 200;
constexpr std::size_t kMostWatched = 500;
constexpr std::size_t kMostSeen = 200'000;
constexpr std::size_t kMostLooks = 200;

base::OrderedJson roomJson(const base::Json& name) {
  base::OrderedJson m;
  m["room"] = base::OrderedJson::parse(name.dump());
  return m;
}

std::string nameOfKey(const std::string& key) {
  return key.rfind("ro:", 0) == 0 ? key.substr(3) : key;
}

}  // namespace

std::string Hub::anchoredName(base::ByteView base, base::ByteView owner) {
  return wire::ownedRoomName(wire::kReadOnlyRoom, base, owner);
}

std::string Hub::adminsOnlyName(base::ByteView base, base::ByteView owner) {
  return wire::ownedRoomName(wire::kAdminsOnlyRoom, base, owner);
}

base::Bytes Hub::grantsMessage(const std::string& owner, std::int64_t version, const base::Json& grants) {
  // nlohmann's plain json keeps its keys sorted, which is the order the owner signed.
  const base::Json sorted = grants.is_object() ? grants : base::Json::object();
  return base::bytesOf(std::string(wire::kAdminGrantSet) + owner + "|" + std::to_string(version) + "|" +
                       sorted.dump());
}

bool Hub::aboutRooms(const base::Json& m) {
  return m.contains("join") || m.contains("anchor") || m.contains("leave") || m.contains("look") ||
         m.contains("unlook");
}

bool Hub::sharedWithRooms(const base::Json& m) {
  return (m.contains("dir") && m["dir"].is_string()) || (m.contains("watch") && m["watch"].is_array()) ||
         (m.contains("mode") && m["mode"].is_string()) || (m.contains("away") && m["away"].is_boolean());
}

std::string Hub::keyIn(const HubEnd& end, const std::string& name) const {
  return end.rooms.contains("ro:" + name) ? "ro:" + name : name;
}

void Hub::roomSaid(const EndPtr& end, const base::Json& m) {
  if (m.contains("join")) return join(end, m);
  if (m.contains("anchor")) {
    if (!m["anchor"].is_string()) return;
    const std::string key = "ro:" + m["anchor"].get<std::string>();
    auto* slot = rooms_.find(key);
    if (!end->rooms.contains(key) || !slot) return;
    takeGrants(**slot, m);
    onlyAdmins(key);
    return;
  }
  if (m.contains("leave")) {
    if (!m["leave"].is_string()) return;
    const std::string key = keyIn(*end, m["leave"].get<std::string>());
    if (end->rooms.contains(key)) leaveRoom(end, key);
    return;
  }
  if (m.contains("look")) return look(end, m["look"], m.contains("token") ? m["token"] : base::Json());
  if (m.contains("unlook") && m["unlook"].is_string()) unlook(end, m["unlook"].get<std::string>());
}

void Hub::join(const EndPtr& end, const base::Json& m) {
  const base::Json& nameValue = m["join"];
  const base::Json token = m.contains("token") ? m["token"] : base::Json();
  const base::Json* ro = m.contains("ro") && m["ro"].is_object() ? &m["ro"] : nullptr;
  auto fail = [&](const char* reason) {
    auto answer = roomJson(nameValue);
    answer["ok"] = false;
    answer["err"] = reason;
    end->say(answer);
  };
  if (!isHex(nameValue, 32) || !isHex(token, 64)) return fail("bad room");
  const std::string name = nameValue.get<std::string>();
  const bool adminsOnly =
      ro && ro->contains("only") && (*ro)["only"].is_boolean() && (*ro)["only"].get<bool>();
  std::optional<std::string> owner;
  if (ro) {
    const base::Json base = ro->contains("base") ? (*ro)["base"] : base::Json();
    const base::Json ownerValue = ro->contains("owner") ? (*ro)["owner"] : base::Json();
    if (!isHex(base, 32) || !isHex(ownerValue, 66)) return fail("bad anchor");
    const std::string ownerHex = ownerValue.get<std::string>();
    if (ownerHex.rfind("02", 0) != 0 && ownerHex.rfind("03", 0) != 0) return fail("bad anchor");
    const auto baseBytes = *base::fromHex(base.get<std::string>());
    const auto ownerBytes = *base::fromHex(ownerHex);
    if (name != (adminsOnly ? adminsOnlyName(baseBytes, ownerBytes) : anchoredName(baseBytes, ownerBytes)))
      return fail("bad anchor");
    owner = ownerHex;
  }
  const std::string key = ro ? "ro:" + name : name;
  if (end->rooms.contains(ro ? name : "ro:" + name)) return fail("refused");
  const std::string hash = crypto::sha256Hex(token.get<std::string>());

  std::shared_ptr<HubRoom> room;
  if (auto* slot = rooms_.find(key)) {
    room = *slot;
  } else {
    if (rooms_.size() >= kMostRooms) return fail("full");
    room = std::make_shared<HubRoom>();
    room->tokenHash = hash;
    room->adminsOnly = adminsOnly;
    room->owner = owner;
    if (owner) {
      room->ownerName = nameOf(*base::fromHex(*owner));
      room->writers.insert(room->ownerName);
    }
    rooms_.put(key, room);
  }
  const bool sameRoom = room->tokenHash == hash && room->adminsOnly == adminsOnly;
  if (!sameRoom || (room->members.size() >= kMostMembers && !room->members.contains(end->id))) {
    if (room->members.empty()) rooms_.erase(key);
    return fail(sameRoom ? "full" : "refused");
  }
  if (adminsOnly) {
    takeGrants(*room, *ro);
    if (!room->writers.count(end->id)) {
      if (room->members.empty()) rooms_.erase(key);
      return fail("admins only");
    }
    onlyAdmins(key);
    if (!rooms_.contains(key)) rooms_.put(key, room);
  }
  std::vector<std::string> others;
  for (const auto& [id, list] : room->members)
    if (id != end->id) others.push_back(id);
  auto& list = room->members.getOrAdd(end->id);
  const bool firstOfId = list.empty();
  if (std::find(list.begin(), list.end(), end) == list.end()) list.push_back(end);
  end->rooms.getOrAdd(key);
  if (ro) takeGrants(*room, *ro);

  const std::int64_t now = clock_.now();
  auto answer = roomJson(nameValue);
  answer["ok"] = true;
  answer["members"] = others;
  if (room->owner) answer["ro"] = room->writers.count(end->id) ? "writer" : "reader";
  const std::chrono::system_clock::time_point joinedAt{std::chrono::milliseconds(now)};
  if (auto ice = config_.turn.serverFor(end->id, joinedAt)) answer["ice"] = std::move(*ice);
  answer["at"] = now;
  end->say(answer);

  if (const KeptRoom* history = kept_.find(key); history && history->hash == hash) {
    std::optional<std::int64_t> after;
    if (m.contains("after") && m["after"].is_number_integer()) after = m["after"].get<std::int64_t>();
    const auto frames = keptFor(history->frames, now, after);
    std::int64_t bytes = 0;
    std::vector<base::Bytes> out;
    for (const auto& item : frames) {
      bytes += static_cast<std::int64_t>(item->frame.size());
      out.push_back(item->frame);
    }
    if (traffic_ && !frames.empty()) traffic_->history(name, bytes);
    if (!out.empty()) end->socket->handOver(std::move(out), nullptr, nullptr);
  }
  if (firstOfId) {
    auto came = roomJson(nameValue);
    came["came"] = end->id;
    for (const auto& id : others)
      if (const auto* ends = room->members.find(id))
        for (const auto& other : *ends)
          other->say(came);
  }
  if (!ro || adminsOnly) showLookers(name);
}

void Hub::leaveRoom(const EndPtr& end, const std::string& key) {
  const std::string name = nameOfKey(key);
  end->rooms.erase(key);
  auto* slot = rooms_.find(key);
  if (!slot) return;
  std::shared_ptr<HubRoom> room = *slot;
  auto* list = room->members.find(end->id);
  if (!list) return;
  const auto it = std::find(list->begin(), list->end(), end);
  if (it == list->end()) return;
  list->erase(it);
  if (!list->empty()) return;
  room->members.erase(end->id);
  if (room->members.empty()) {
    rooms_.erase(key);
  } else {
    base::OrderedJson went;
    went["room"] = name;
    went["went"] = end->id;
    for (const auto& [id, ends] : room->members)
      for (const auto& other : ends)
        other->say(went);
  }
  if (key == name || room->adminsOnly) showLookers(name);
}

void Hub::outOfRooms(const EndPtr& end) {
  for (const auto& key : end->rooms.keys())
    leaveRoom(end, key);
  for (const auto& name : end->looks.keys())
    unlook(end, name);
}

void Hub::takeGrants(HubRoom& room, const base::Json& m) {
  if (!room.owner) return;
  const std::int64_t version =
      m.contains("gv") && m["gv"].is_number_integer() ? m["gv"].get<std::int64_t>() : 0;
  const base::Json all = m.contains("g") && m["g"].is_object() ? m["g"] : base::Json::object();
  base::Json grants = base::Json::object();
  std::size_t seen = 0;
  for (const auto& item : all.items()) {
    if (++seen > kMostGrants) break;
    if (isHex(item.key(), 32) && isHex(item.value(), 128)) grants[item.key()] = item.value();
  }
  const auto ownerBytes = *base::fromHex(*room.owner);
  if (version < 1) {
    if (room.grantsVersion > 0) return;
    room.grantsVersion = 0;
  } else {
    if (room.grantsVersion >= version) return;
    const base::Json gs = m.contains("gs") ? m["gs"] : base::Json();
    if (!isHex(gs, 128) || all.size() > kMostGrants) return;
    if (!crypto::verify(ownerBytes, grantsMessage(*room.owner, version, grants),
                        *base::fromHex(gs.get<std::string>())))
      return;
    room.grantsVersion = version;
    room.writers = {room.ownerName};
  }
  for (const auto& item : grants.items()) {
    const auto sig = base::fromHex(item.value().get<std::string>());
    if (sig && crypto::verify(ownerBytes, wire::adminGrantMessage(*room.owner, item.key()), *sig))
      room.writers.insert(item.key());
  }
}

void Hub::onlyAdmins(const std::string& key) {
  auto* slot = rooms_.find(key);
  if (!slot) return;
  std::shared_ptr<HubRoom> room = *slot;
  if (!room->adminsOnly) return;
  const std::string name = nameOfKey(key);
  for (const auto& id : room->members.keys()) {
    if (room->writers.count(id)) continue;
    const auto* list = room->members.find(id);
    if (!list) continue;
    for (const auto& end : std::vector<EndPtr>(*list)) {
      base::OrderedJson out;
      out["room"] = name;
      out["out"] = "admins only";
      end->say(out);
      leaveRoom(end, key);
    }
  }
}

// Presence.

bool Hub::isHere(const std::string& id) const {
  const auto* list = ends_.find(id);
  return list && !list->empty();
}

bool Hub::present(const std::string& id) const {
  if (isHere(id)) return true;
  const auto* list = guests_.find(id);
  return list && !list->empty();
}

bool Hub::shown(const std::string& id) const {
  if (!present(id)) return false;
  const auto it = modes_.find(id);
  return it == modes_.end() || it->second != "invisible";
}

std::vector<EndPtr> Hub::presentEnds(const std::string& id) const {
  std::vector<EndPtr> out;
  if (const auto* list = ends_.find(id)) out.insert(out.end(), list->begin(), list->end());
  if (const auto* list = guests_.find(id)) out.insert(out.end(), list->begin(), list->end());
  return out;
}

bool Hub::allAway(const std::string& id) const {
  for (const auto& end : presentEnds(id))
    if (!end->away) return false;
  return true;
}

bool Hub::knows(const std::string& id) const {
  return isHere(id) || lastSeen_.contains(id) || federation_.livesHere(id);
}

void Hub::tellWatchers(const std::string& id, const base::OrderedJson& notice) {
  const auto* set = watchers_.find(id);
  if (!set) return;
  std::vector<EndPtr> copy;
  for (const auto& [raw, end] : *set)
    copy.push_back(end);
  for (const auto& end : copy)
    end->say(notice);
}

void Hub::sharedSaid(const EndPtr& end, const base::Json& m) {
  if (m.contains("dir") && m["dir"].is_string()) return directory(end, m);
  if (m.contains("watch") && m["watch"].is_array()) return watch(end, m["watch"]);
  if (m.contains("mode") && m["mode"].is_string()) return setMode(end->id, m["mode"].get<std::string>());
  if (m.contains("away") && m["away"].is_boolean()) setAway(end, m["away"].get<bool>());
}

void Hub::watch(const EndPtr& end, const base::Json& list) {
  std::vector<std::string> ids;
  for (const auto& item : list) {
    if (ids.size() == kMostWatched) break;
    if (isHex(item, 32)) ids.push_back(item.get<std::string>());
  }
  for (const auto& id : ids) {
    if (end->watching.size() >= kMostWatched && !end->watching.contains(id)) break;
    end->watching.getOrAdd(id);
    watchers_.getOrAdd(id).getOrAdd(end.get()) = end;
  }
  base::OrderedJson answer;
  answer["here"] = base::OrderedJson::array();
  answer["away"] = base::OrderedJson::array();
  answer["busy"] = base::OrderedJson::array();
  answer["seen"] = base::OrderedJson::object();
  for (const auto& id : ids) {
    if (shown(id)) {
      answer["here"].push_back(id);
      if (awaySince_.contains(id)) answer["away"].push_back(id);
      if (const auto it = modes_.find(id); it != modes_.end() && it->second == "busy")
        answer["busy"].push_back(id);
    } else if (const auto* seen = lastSeen_.find(id)) {
      answer["seen"][id] = *seen;
    }
  }
  end->say(answer);
}

void Hub::setAway(const EndPtr& end, bool away) {
  end->away = away;
  const std::string& id = end->id;
  const bool all = allAway(id);
  if (all == awaySince_.contains(id)) return;
  const std::int64_t now = clock_.now();
  if (all) {
    awaySince_.put(id, now);
  } else {
    awaySince_.erase(id);
  }
  if (!shown(id)) return;
  base::OrderedJson notice;
  notice["away"] = id;
  notice["is"] = all;
  notice["at"] = now;
  tellWatchers(id, notice);
}

void Hub::setMode(const std::string& id, const std::string& given) {
  const std::string mode = given == "busy" || given == "invisible" ? given : "";
  const auto it = modes_.find(id);
  const std::string old = it == modes_.end() ? "" : it->second;
  if (mode == old || !present(id)) return;
  if (mode.empty()) {
    modes_.erase(id);
  } else {
    modes_[id] = mode;
  }
  const std::int64_t now = clock_.now();
  if (mode == "invisible") {
    keepSeen(id, now);
    base::OrderedJson went;
    went["went"] = id;
    went["at"] = now;
    tellWatchers(id, went);
    return;
  }
  if (old == "invisible") {
    base::OrderedJson came;
    came["came"] = id;
    tellWatchers(id, came);
    if (const auto* since = awaySince_.find(id)) {
      base::OrderedJson away;
      away["away"] = id;
      away["is"] = true;
      away["at"] = *since;
      tellWatchers(id, away);
    }
  }
  if ((old == "busy") != (mode == "busy")) {
    base::OrderedJson busy;
    busy["busy"] = id;
    busy["is"] = mode == "busy";
    tellWatchers(id, busy);
  }
}

void Hub::cameIn(const std::string& id, bool wasAbsent, const base::Json& mode) {
  if (wasAbsent && mode.is_string() && (mode == "busy" || mode == "invisible"))
    modes_[id] = mode.get<std::string>();
  if (awaySince_.erase(id) && !wasAbsent) {
    base::OrderedJson notice;
    notice["away"] = id;
    notice["is"] = false;
    notice["at"] = clock_.now();
    tellWatchers(id, notice);
  }
  if (wasAbsent && shown(id)) {
    announceCame(id);
  }
}

void Hub::stillHereOrGone(const std::string& id) {
  const std::int64_t now = clock_.now();
  if (present(id)) {
    const bool all = allAway(id);
    if (all == awaySince_.contains(id)) return;
    if (all) {
      awaySince_.put(id, now);
    } else {
      awaySince_.erase(id);
    }
    base::OrderedJson notice;
    notice["away"] = id;
    notice["is"] = all;
    notice["at"] = now;
    tellWatchers(id, notice);
    return;
  }
  const auto it = modes_.find(id);
  const bool invisible = it != modes_.end() && it->second == "invisible";
  if (it != modes_.end()) modes_.erase(it);
  const std::int64_t since = awaySince_.take(id).value_or(now);
  if (invisible) return;
  keepSeen(id, since);
  base::OrderedJson went;
  went["went"] = id;
  went["at"] = since;
  tellWatchers(id, went);
}

void Hub::keepSeen(const std::string& id, std::int64_t ms) {
  lastSeen_.put(id, ms);
  while (lastSeen_.size() > kMostSeen)
    lastSeen_.popFront();
}

// Lookers.

std::shared_ptr<HubRoom> Hub::looked(const std::string& name) {
  if (auto* slot = rooms_.find(name)) return *slot;
  if (auto* slot = rooms_.find("ro:" + name); slot && (*slot)->adminsOnly) return *slot;
  return nullptr;
}

base::OrderedJson Hub::lookAnswer(const std::string& name, const HubRoom* room) const {
  base::OrderedJson answer;
  answer["room"] = name;
  answer["look"] = base::OrderedJson::array();
  if (room)
    for (const auto& [id, list] : room->members)
      answer["look"].push_back(id);
  return answer;
}

void Hub::look(const EndPtr& end, const base::Json& nameValue, const base::Json& token) {
  if (!isHex(nameValue, 32) || !isHex(token, 64)) return;
  const std::string name = nameValue.get<std::string>();
  if (end->looks.size() >= kMostLooks && !end->looks.contains(name)) return;
  const std::string hash = crypto::sha256Hex(token.get<std::string>());
  lookers_.getOrAdd(name).getOrAdd(end.get()) = {end, hash};
  end->looks.getOrAdd(name);
  const auto room = looked(name);
  if (room && room->tokenHash != hash) return;
  end->say(lookAnswer(name, room.get()));
}

void Hub::unlook(const EndPtr& end, const std::string& name) {
  end->looks.erase(name);
  if (auto* map = lookers_.find(name)) {
    map->erase(end.get());
    if (map->empty()) lookers_.erase(name);
  }
}

void Hub::showLookers(const std::string& name) {
  const auto* map = lookers_.find(name);
  if (!map) return;
  const auto room = looked(name);
  std::vector<std::pair<std::weak_ptr<HubEnd>, std::string>> copy;
  for (const auto& [raw, looker] : *map)
    copy.push_back(looker);
  for (const auto& [weak, hash] : copy) {
    auto end = weak.lock();
    if (end && (!room || hash == room->tokenHash)) end->say(lookAnswer(name, room.get()));
  }
}

// Watchers hear that the account came, and that it is busy when its mode says so.
void Hub::announceCame(const std::string& id) {
  base::OrderedJson came;
  came["came"] = id;
  tellWatchers(id, came);
  if (const auto it = modes_.find(id); it != modes_.end() && it->second == "busy") {
    base::OrderedJson busy;
    busy["busy"] = id;
    busy["is"] = true;
    tellWatchers(id, busy);
  }
}

}  // namespace relay
