// Rooms, looks and settling of the relay carrier.

#include <algorithm>

#include "app/net/relay_carrier/hub_carrier.h"
#include "app/net/sealing/net_crypto.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

// Labels of the settling marks; shared by every installation, never sent to the relay as such.
constexpr std::string_view kMarkRoomLabel = "zelko relay mark v1 ";
constexpr std::string_view kMarkTokenLabel = "zelko relay mark token v1 ";

constexpr const char* kNotInRoom = "not in that room";

std::vector<std::string> texts(const base::Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& v : list)
    out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  return out;
}

}  // namespace

HubMark HubCarrier::markOf(const std::string& room, const std::string& token,
                           const std::optional<std::string>& owner) {
  const std::string tail = room + " " + token;
  const std::string markRoom =
      base::toHex(NetCrypto::sha256(base::concat({base::bytesOf(kMarkRoomLabel), base::bytesOf(tail)})))
          .substr(0, 32);
  const std::string markToken =
      base::toHex(NetCrypto::sha256(base::concat({base::bytesOf(kMarkTokenLabel), base::bytesOf(tail)})));
  if (!owner) return HubMark{std::nullopt, markRoom, markToken};
  // The same owner-only derivation the relay checks.
  return HubMark{markRoom,
                 relay::wire::ownedRoomName(relay::wire::kAdminsOnlyRoom, *base::fromHex(markRoom),
                                            NetCrypto::unhex(*owner)),
                 markToken};
}

std::int64_t HubCarrier::afterFor(const std::string& room) const {
  if (auto it = afterOf_.find(room); it != afterOf_.end() && it->second.first) {
    return std::max<std::int64_t>(0, it->second.first());
  }
  std::optional<std::int64_t> at;
  if (auto it = joinedAt_.find(room); it != joinedAt_.end()) {
    at = it->second;
  } else if (joinedAtOf) {
    at = joinedAtOf(room);
  }
  return at && *at > 5000 ? *at - 5000 : 0;
}

void HubCarrier::sayJoin(const std::string& room) {
  base::OrderedJson m;
  m["join"] = room;
  m["token"] = joined_[room];
  if (auto it = roOf_.find(room); it != roOf_.end()) m["ro"] = it->second;
  m["after"] = afterFor(room);
  if (link_) link_->say(base::compact(m));
}

base::Task<std::vector<std::string>> HubCarrier::join(const std::string& room, const std::string& token,
                                                      After after, std::optional<base::Json> ro,
                                                      Settled settled) {
  co_await base::boundTo(lifetime_);
  if (!joined_.contains(room)) joinedOrder_.push_back(room);
  joined_[room] = token;
  if (ro) {
    roOf_[room] = *ro;
  } else {
    roOf_.erase(room);
  }
  if (after) {
    afterOf_[room] = {after, settled};
  } else {
    afterOf_.erase(room);
  }
  auto existing = joining_.find(room);
  base::Completer<std::vector<std::string>> completer =
      existing != joining_.end() ? existing->second : base::Completer<std::vector<std::string>>();
  joining_[room] = completer;
  if (!linkedAndSignedIn()) co_return co_await completer.task();  // joined after the next sign-in
  sayJoin(room);
  try {
    co_return co_await base::timeout(completer.task(), kAnswerWait, clock_);
  } catch (const base::TimeoutError&) {
    auto it = joining_.find(room);
    if (it != joining_.end() && it->second.task().state() == completer.task().state()) joining_.erase(it);
    throw CarrierError("the relay server did not answer");
  }
}

bool HubCarrier::joins(const std::string& room) const {
  return joined_.contains(room);
}

void HubCarrier::joinAnswer(const base::Json& m) {
  const std::string room = base::readString(m, "room");
  std::optional<base::Completer<std::vector<std::string>>> waiting;
  if (auto it = joining_.find(room); it != joining_.end()) {
    waiting = it->second;
    joining_.erase(it);
  }
  if (!base::readTrue(m, "ok")) {
    joined_.erase(room);
    std::erase(joinedOrder_, room);
    afterOf_.erase(room);
    const std::string err = base::readString(m, "err");
    const std::string words = err == "full"          ? "that room is full"
                              : err == "admins only" ? "only the circle's admins can join this call"
                                                     : "the room would not let this app in";
    if (waiting && !waiting->isCompleted()) waiting->completeError(CarrierError(words));
    return;
  }
  std::vector<std::string> members = texts(m.value("members", base::Json()));
  if (m.contains("ice") && m["ice"].is_object()) ice_ = m["ice"];
  if (m.contains("at") && m["at"].is_number_integer()) {
    const std::int64_t at = m["at"].get<std::int64_t>();
    if (afterOf_.contains(room)) {
      settle(link_.get(), room, at);
    } else {
      joinedAtLater(room, at);
    }
  }
  if (waiting && !waiting->isCompleted()) waiting->complete(members);
  RoomEvent e;
  e.room = room;
  e.members = std::move(members);
  roomEvents_.add(std::move(e));
}

void HubCarrier::roomMessage(const base::Json& m) {
  const std::string room = base::readString(m, "room");
  if (marks_.contains(room)) {
    // A refused mark join ends its wait; nothing else of a mark room is shown.
    if (m.contains("ok") && m["ok"].is_boolean() && !m["ok"].get<bool>()) markWaits_.erase(room);
    return;
  }
  if (m.contains("ok")) return joinAnswer(m);
  RoomEvent e;
  e.room = room;
  if (m.contains("came") && m["came"].is_string()) {
    e.came = m["came"].get<std::string>();
  } else if (m.contains("went") && m["went"].is_string()) {
    e.went = m["went"].get<std::string>();
  } else if (m.contains("out") && m["out"].is_string()) {
    joined_.erase(room);
    std::erase(joinedOrder_, room);
    roOf_.erase(room);
    afterOf_.erase(room);
    e.out = true;
  } else {
    return;
  }
  roomEvents_.add(std::move(e));
}

void HubCarrier::joinedAtLater(const std::string& room, std::int64_t at) {
  HubLink* link = link_.get();
  joinTimers_[room] = base::Timer(
      joinSettles,
      [this, room, at, link] {
        joinTimers_.erase(room);  // destroys this timer after its callback returns: nothing below uses it
        if (!isCurrent(link) || !signedIn_ || !joined_.contains(room)) return;
        joinedAt_[room] = at;
        if (keepJoinedAt) keepJoinedAt(room, at);
      },
      clock_);
}

void HubCarrier::settle(HubLink* link, const std::string& room, std::int64_t at) {
  auto after = afterOf_.find(room);
  if (!joined_.contains(room) || after == afterOf_.end() || !after->second.second || settling_.contains(room))
    return;
  settling_.insert(room);
  std::optional<std::string> owner;
  if (auto ro = roOf_.find(room); ro != roOf_.end() && base::readTrue(ro->second, "only") &&
                                  ro->second.contains("owner") && ro->second["owner"].is_string()) {
    owner = ro->second["owner"].get<std::string>();
  }
  const HubMark mark = markOf(room, joined_[room], owner);
  marks_.insert(mark.room);
  base::OrderedJson ask;
  ask["join"] = mark.room;
  ask["token"] = mark.token;
  if (owner) ask["ro"] = base::OrderedJson{{"base", *mark.base}, {"owner", *owner}, {"only", true}};
  ask["after"] = 0;
  const std::string askText = base::compact(ask);
  link->say(askText);
  auto wait = std::make_unique<MarkWait>();
  wait->at = at;
  wait->room = room;
  wait->link = link;
  const std::string markRoom = mark.room;
  wait->again = base::Timer(
      markWait,
      [this, markRoom, link, askText] {
        auto it = markWaits_.find(markRoom);
        if (!isCurrent(link) || it == markWaits_.end() || it->second->link != link) return;
        link->say(hub_frames::room(hub_frames::kKeptRoomFrame, markRoom, base::Bytes{1}));
        link->say(askText);
      },
      clock_);
  markWaits_[mark.room] = std::move(wait);
}

void HubCarrier::marked(HubLink* link, const std::string& markRoom) {
  auto it = markWaits_.find(markRoom);
  if (it == markWaits_.end() || it->second->link != link || !isCurrent(link)) return;
  auto wait = std::move(it->second);
  markWaits_.erase(it);
  wait->again.cancel();
  sayJson({{"leave", markRoom}});
  if (!joined_.contains(wait->room)) return;
  auto after = afterOf_.find(wait->room);
  if (after == afterOf_.end() || !after->second.second) return;
  try {
    after->second.second(wait->at);
  } catch (...) {
  }
}

void HubCarrier::leave(const std::string& room) {
  roOf_.erase(room);
  afterOf_.erase(room);
  const bool wasJoined = joined_.erase(room) > 0;
  std::erase(joinedOrder_, room);
  for (auto it = markWaits_.begin(); it != markWaits_.end();) {
    if (it->second->room != room) {
      ++it;
      continue;
    }
    if (signedIn_ && isCurrent(it->second->link)) sayJson({{"leave", it->first}});
    it = markWaits_.erase(it);
  }
  if (wasJoined && linkedAndSignedIn()) sayJson({{"leave", room}});
}

void HubCarrier::sendRoom(const std::string& room, base::ByteView bytes, bool keep) {
  if (!linkedAndSignedIn() || !joined_.contains(room)) throw CarrierError(kNotInRoom);
  link_->say(hub_frames::room(keep ? hub_frames::kKeptRoomFrame : hub_frames::kRoomFrame, room, bytes));
}

void HubCarrier::sendReaction(const std::string& room, base::ByteView bytes) {
  if (!linkedAndSignedIn() || !joined_.contains(room)) throw CarrierError(kNotInRoom);
  link_->say(hub_frames::room(hub_frames::kReaction, room, bytes));
}

void HubCarrier::anchorRoom(const std::string& room, const base::Json& settings) {
  auto it = roOf_.find(room);
  if (it == roOf_.end() || !settings.is_object()) return;
  for (const auto& [k, v] : settings.items())
    it->second[k] = v;
  if (!linkedAndSignedIn()) return;
  base::OrderedJson m;
  m["anchor"] = room;
  for (const auto& [k, v] : settings.items())
    m[k] = v;
  link_->say(base::compact(m));
}

void HubCarrier::forgetJoinedAt(const std::string& room) {
  joinedAt_.erase(room);
  if (joinedAtOf && keepJoinedAt) {
    auto at = joinedAtOf(room);
    if (at && *at > 0) keepJoinedAt(room, 0);
  }
}

void HubCarrier::look(const std::string& room, const std::string& token) {
  if (!looking_.contains(room)) lookingOrder_.push_back(room);
  looking_[room] = token;
  if (linkedAndSignedIn()) sayJson({{"look", room}, {"token", token}});
}

void HubCarrier::unlook(const std::string& room) {
  lookResults_.erase(room);
  const bool was = looking_.erase(room) > 0;
  std::erase(lookingOrder_, room);
  if (was && linkedAndSignedIn()) sayJson({{"unlook", room}});
}

void HubCarrier::lookAnswer(const base::Json& m) {
  const std::string room = base::readString(m, "room");
  std::vector<std::string> members = texts(m["look"]);
  lookResults_[room] = members;
  looks_.add(RoomLook{std::move(members), room});
}

}  // namespace net
