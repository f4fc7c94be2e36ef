// The hello of a connection: statement checks in their order, pass phrase, newer sign-in pins, and the
// sign-in of a client end.

#include <algorithm>

#include "base/text.h"
#include "relay/hub/hub.h"
#include "relay/hub/hub_conn.h"
#include "relay/hub/hub_crypto.h"
#include "relay/kept_log/kept_log.h"
#include "relay/moves/relay_moves.h"
#include "relay/wire/hub_wire.h"

namespace relay {

namespace {

constexpr const char* kBadHello = "bad hello";
constexpr const char* kNewerWay = "This account signs in a newer way now: update Corvel on this device.";
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::size_t kMostEnds = 8;
constexpr std::size_t kMostDevice = 64;
constexpr int kPassIterations = 20'000;
constexpr std::size_t kMostPlaces = 10'000;
constexpr std::size_t kMostKnown = 10'000;
constexpr std::int64_t kSaveDelayMs = 2'000;
constexpr std::size_t kMostPinned = 2'000;
constexpr std::int64_t kPinsPerPlace = 30;
constexpr std::int64_t kPinsPerHour = 200;
constexpr std::size_t kMostPinPlaces = 100'000;
constexpr std::int64_t kRefusalHoldMs = 120'000;
constexpr std::size_t kMostHeldRefusals = 1'000;
constexpr std::size_t kMostRefused = 50'000;

std::optional<base::Bytes> base64Field(const base::Json& hello, const char* key) {
  const auto it = hello.find(key);
  if (it == hello.end() || !it->is_string()) return std::nullopt;
  return base::fromBase64(it->get_ref<const std::string&>());
}

base::OrderedJson refusal(const std::string& err) {
  base::OrderedJson m;
  m["ok"] = false;
  m["err"] = err;
  return m;
}

}  // namespace

void Hub::refuse(const ConnPtr& conn, const std::string& err, int code, const std::string& reason) {
  conn->settled = true;
  tell(conn->socket, refusal(err));
  conn->socket->close(code, reason);
}

void Hub::hello(const ConnPtr& conn, const HubMessage& message) {
  std::optional<base::Json> parsed;
  if (const auto* text = std::get_if<std::string>(&message)) parsed = base::parseJson(*text);
  const base::Json hello = parsed && parsed->is_object() ? *parsed : base::Json::object();

  if (!federation_.off() && hello.contains("fed") && hello["fed"].is_number() && hello["fed"] == 1) {
    clock_.cancel(conn->helloTimer);
    conn->helloTimer = 0;
    challenges_.erase(conn->challengeHex);
    conn->link = federation_.incoming(conn->socket, hello, conn->challenge, conn->from);
    if (!conn->link) return refuse(conn, kBadHello, 4400, kBadHello);
    stopWaiting(*conn);
    return;
  }

  const auto key = base64Field(hello, "key");
  const auto sig = base64Field(hello, "sig");
  const base::Json idValue = hello.contains("id") ? hello["id"] : base::Json();
  if (!key || !sig || !isHex(idValue, 32) || nameOf(*key) != idValue.get<std::string>())
    return refuse(conn, kBadHello, 4400, kBadHello);
  const std::string id = idValue.get<std::string>();

  if (moves_->retired(id)) {
    conn->settled = true;
    base::OrderedJson answer;
    answer["ok"] = false;
    answer["err"] = "moved";
    answer["move"] = moves_->statementOf(id).value_or(base::OrderedJson());
    tell(conn->socket, answer);
    conn->socket->close(4410, "moved");
    return;
  }

  const bool v2 = hello.contains("v") && hello["v"].is_number() && hello["v"] == 2;
  const base::Json hostValue = hello.contains("host") ? hello["host"] : base::Json();
  auto statementVerifies = [&]() {
    if (v2) {
      if (!hostValue.is_string() || !names_.count(base::asciiLower(hostValue.get<std::string>())))
        return false;
      return crypto::verify(
          *key, wire::signedV2(base::asciiLower(hostValue.get<std::string>()), conn->challenge), *sig);
    }
    return crypto::verify(*key, wire::signedV1(conn->challenge), *sig);
  };

  bool passChecked = false;
  if (!config_.pass.empty() && !conn->own) {
    if (!checkPass(conn, hello, id, statementVerifies)) return;
    passChecked = true;
  }

  if (v2) {
    const std::string host = hostValue.is_string() ? hostValue.get<std::string>() : std::string();
    if (!hostValue.is_string() || !names_.count(base::asciiLower(host))) {
      const std::string shown = hostValue.is_string() && base::utf16Length(host) <= 200 ? host : "that";
      return refuse(conn, "This relay isn't reached as " + shown + ".", 4400, kBadHello);
    }
    if (!crypto::verify(*key, wire::signedV2(base::asciiLower(host), conn->challenge), *sig))
      return refuse(conn, kBadHello, 4400, kBadHello);
    sawV2(id, conn->from);
  } else {
    if (!names_.empty() && signsV2(id)) {
      if (!holdRefusal(id)) return refuse(conn, kNewerWay, 4400, kBadHello);
      clock_.cancel(conn->helloTimer);
      conn->helloTimer = 0;
      std::weak_ptr<bool> alive = alive_;
      std::weak_ptr<Conn> weak = conn;
      auto timer = std::make_shared<HubClock::TimerId>(0);
      *timer = clock_.after(kRefusalHoldMs, [this, alive, weak, timer] {
        if (!alive.lock()) return;
        refusalTimers_.erase(*timer);
        if (auto conn = weak.lock()) {
          conn->refusalTimer = 0;
          refuse(conn, kNewerWay, 4400, kBadHello);
        }
      });
      conn->refusalTimer = *timer;
      refusalTimers_.insert(*timer);
      return;
    }
    if (!crypto::verify(*key, wire::signedV1(conn->challenge), *sig))
      return refuse(conn, kBadHello, 4400, kBadHello);
  }

  clock_.cancel(conn->helloTimer);
  conn->helloTimer = 0;
  challenges_.erase(conn->challengeHex);
  if (passChecked) passWasRight(id);

  if (hello.contains("peek") && hello["peek"].is_boolean() && hello["peek"].get<bool>()) {
    conn->settled = true;
    base::OrderedJson answer;
    answer["ok"] = true;
    answer["held"] = toRead(id);
    answer["peek"] = true;
    answer["here"] = isHere(id);
    tell(conn->socket, answer);
    conn->socket->close(1000, "looked");
    return;
  }
  signIn(conn, hello, id, *key);
}

void Hub::signIn(const ConnPtr& conn, const base::Json& hello, const std::string& id, base::ByteView key) {
  auto end = std::make_shared<HubEnd>();
  const auto device = hello.find("device");
  // The label is counted as the clients count it; its UTF-8 bytes (at most 192 then) also fit the one-byte
  // length of stamped frames.
  if (device != hello.end() && device->is_string() &&
      base::utf16Length(device->get<std::string>()) <= kMostDevice)
    end->device = device->get<std::string>();
  end->stamps = hello.contains("stamp") && hello["stamp"].is_boolean() && hello["stamp"].get<bool>();
  end->id = id;
  end->socket = conn->socket;
  end->from = conn->from;
  std::weak_ptr<HubSocket> weakSocket = conn->socket;
  end->say = [this, weakSocket](const base::OrderedJson& m) {
    if (auto socket = weakSocket.lock()) tell(socket, m);
  };

  const bool first = !present(id);
  auto& list = ends_.getOrAdd(id);
  std::vector<EndPtr> replaced;
  for (const auto& other : list)
    if (other->device == end->device) replaced.push_back(other);
  if (list.size() >= kMostEnds && std::find(replaced.begin(), replaced.end(), list.front()) == replaced.end())
    replaced.push_back(list.front());
  for (const auto& other : replaced) {
    list.erase(std::find(list.begin(), list.end(), other));
    other->socket->close(4409, "replaced");
  }
  list.push_back(end);

  if (awaySince_.erase(id) && !first) {
    base::OrderedJson notice;
    notice["away"] = id;
    notice["is"] = false;
    notice["at"] = clock_.now();
    tellWatchers(id, notice);
  }
  conn->end = end;
  stopWaiting(*conn);

  std::function<void()> startHandOver;
  const std::size_t n = handOverHeld(end, startHandOver);
  goesHome(end);

  base::OrderedJson answer;
  answer["ok"] = true;
  answer["held"] = n;
  answer["now"] = clock_.now();
  answer["since"] = since_;
  if (!helpers_.empty()) answer["helpers"] = helpers_;
  tell(conn->socket, answer);
  if (startHandOver) startHandOver();

  const base::Json mode = hello.contains("mode") ? hello["mode"] : base::Json();
  if (first && mode.is_string() && (mode == "busy" || mode == "invisible"))
    modes_[id] = mode.get<std::string>();
  if (end->goesHome) {
    base::OrderedJson presence;
    presence["present"] = true;
    if (mode.is_string()) presence["mode"] = mode;
    presence["key"] = base::toBase64(key);
    roomsAway(end, presence.dump());
  }
  if (first && shown(id)) {
    announceCame(id);
  }
}

void Hub::dispatch(const EndPtr& end, const HubMessage& message) {
  if (const auto* bytes = std::get_if<base::Bytes>(&message)) return packet(end, *bytes);
  const auto parsed = base::parseJson(std::get<std::string>(message));
  if (!parsed || !parsed->is_object() || !shallow(*parsed)) return;
  const base::Json& m = *parsed;
  if (m.contains("ping")) {
    base::OrderedJson pong;
    pong["pong"] = base::OrderedJson::parse(m["ping"].dump());
    return end->say(pong);
  }
  if (m.contains("push")) {
    base::OrderedJson push;
    push["push"] = false;
    return end->say(push);
  }
  if (!federation_.off() && m.contains("dir") && m["dir"].is_string() && federation_.takesDir(m))
    return federation_.said(end->id, m, end->say, end->from);
  if (sharedWithRooms(m)) {
    if (roomsAway(end, std::get<std::string>(message))) return;
    return sharedSaid(end, m);
  }
  if (aboutRooms(m)) {
    if (roomsAway(end, std::get<std::string>(message))) return;
    return roomSaid(end, m);
  }
}

// Control messages echo parts of what they carry; writing JSON out recurses, so values nested deeper than
// any request needs are refused before anything is echoed.
bool Hub::shallow(const base::Json& value) {
  constexpr std::size_t kMostDepth = 32;
  std::vector<std::pair<const base::Json*, std::size_t>> stack{{&value, 1}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node->is_structured()) continue;
    if (depth > kMostDepth) return false;
    for (const auto& child : *node)
      stack.emplace_back(&child, depth + 1);
  }
  return true;
}

// Pass phrase.

base::Bytes Hub::passKeyOf(const std::string& pass, const std::string& salt) {
  const std::string fullSalt = std::string(wire::kPassLabel) + " " + salt;
  return crypto::pbkdf2Sha256(base::bytesOf(pass), base::bytesOf(fullSalt), kPassIterations);
}

base::Bytes Hub::passProof(base::ByteView key, base::ByteView challenge, const std::string& id) {
  base::Bytes message = base::bytesOf(std::string(wire::kPassLabel) + " ");
  message.insert(message.end(), challenge.begin(), challenge.end());
  const auto idBytes = base::fromHex(id).value_or(base::Bytes{});
  message.insert(message.end(), idBytes.begin(), idBytes.end());
  return crypto::hmacSha256(key, message);
}

std::int64_t Hub::passWaitAfter(std::int64_t n) {
  if (n < 5) return 0;
  const std::int64_t k = std::min<std::int64_t>(n - 5, 20);
  return std::min<std::int64_t>(60'000LL << k, kHourMs);
}

const base::Bytes& Hub::passKey() {
  if (!passKey_) {
    passKey_ = passKeyOf(config_.pass, config_.relayId);
    const auto tag = crypto::hmacSha256(*passKey_, base::bytesOf(wire::kPassTagWord));
    passTag_ = base::toHex(base::ByteView(tag).first(8));
  }
  return *passKey_;
}

bool Hub::checkPass(const ConnPtr& conn, const base::Json& hello, const std::string& id,
                    const std::function<bool()>& signedOk) {
  auto answer = [&](const char* reason, const char* err, std::optional<std::int64_t> waitMs) {
    conn->settled = true;
    base::OrderedJson m;
    m["ok"] = false;
    m["err"] = err;
    m["pass"] = reason;
    if (waitMs) m["wait"] = (*waitMs + 999) / 1000;
    tell(conn->socket, m);
    conn->socket->close(4401, "pass");
    return false;
  };
  if (!hello.contains("pass") || hello["pass"].is_null())
    return answer("needed", "This relay asks for a pass phrase.", std::nullopt);
  if (const auto wait = passWait(conn->from, id, signedOk))
    return answer("busy", "Too many wrong pass phrases lately. Try again in a while.", wait);
  const auto& key = passKey();
  const auto expected = passProof(key, conn->challenge, id);
  const auto given =
      isHex(hello["pass"], 64) ? base::fromHex(hello["pass"].get<std::string>()) : std::nullopt;
  if (!given || !base::equalInConstantTime(*given, expected)) {
    passWasWrong(conn->from);
    return answer("wrong", "That pass phrase isn't this relay's.", std::nullopt);
  }
  return true;
}

std::optional<std::int64_t> Hub::passWait(const std::string& place, const std::string& id,
                                          const std::function<bool()>& signedOk) {
  const std::int64_t now = clock_.now();
  if (now - passWindow_.start >= kHourMs) passWindow_ = {now, 0};
  if (const Window* tries = passTries_.find(place)) {
    const std::int64_t end = tries->start + passWaitAfter(tries->n);
    if (now >= end + kHourMs) {
      passTries_.erase(place);
    } else if (now < end) {
      return end - now;
    }
  }
  if (passWindow_.n < 200) return std::nullopt;
  if (passKnown_.contains(id) && signedOk()) return std::nullopt;
  return std::max<std::int64_t>(1, passWindow_.start + kHourMs - clock_.now());
}

void Hub::passWasWrong(const std::string& place) {
  const std::int64_t now = clock_.now();
  passWindow_ = {passWindow_.start == 0 ? now : passWindow_.start, passWindow_.n + 1};
  const auto old = passTries_.take(place);
  passTries_.put(place, Window{now, (old ? old->n : 0) + 1});
  while (passTries_.size() > kMostPlaces)
    passTries_.popFront();
}

void Hub::passWasRight(const std::string& id) {
  const bool was = passKnown_.contains(id);
  passKnown_.put(id, 1);
  while (passKnown_.size() > kMostKnown) {
    const std::string oldest = passKnown_.front().first;
    passKnown_.popFront();
    if (passLog_) passLog_->remove(oldest);
  }
  if (was) return;
  passKey();
  if (!passLog_) return;
  passLog_->set(id, passTag_);
  if (!passSave_) {
    std::weak_ptr<bool> alive = alive_;
    passSave_ = clock_.after(kSaveDelayMs, [this, alive] {
      if (alive.lock()) savePass();
    });
  }
}

LinkedMap<std::string, base::Json> Hub::allPass() const {
  LinkedMap<std::string, base::Json> all;
  for (const auto& [id, unused] : passKnown_)
    all.put(id, passTag_);
  return all;
}

void Hub::savePass() {
  clock_.cancel(passSave_);
  passSave_ = 0;
  if (passLog_) passLog_->flush(passKnown_.size(), [this] { return allPass(); });
}

void Hub::loadPass() {
  if (!passLog_) return;
  passKey();
  auto entries = passLog_->load();
  for (const auto& [id, value] : entries)
    if (isHex(id, 32) && value.is_string() && value == passTag_) passKnown_.put(id, 1);
  while (passKnown_.size() > kMostKnown)
    passKnown_.popFront();
}

// Newer sign-in.

void Hub::sawV2(const std::string& id, const std::string& place) {
  if (v2Ids_.contains(id)) {
    v2Ids_.touch(id);
    return;
  }
  if (!mayPinFrom(place)) return;
  v2Ids_.put(id, 1);
  while (v2Ids_.size() > kMostPinned) {
    const std::string oldest = v2Ids_.front().first;
    v2Ids_.popFront();
    if (v2Log_) v2Log_->remove(oldest);
  }
  if (!v2Log_) return;
  v2Log_->set(id, 1);
  if (!v2Save_) {
    std::weak_ptr<bool> alive = alive_;
    v2Save_ = clock_.after(kSaveDelayMs, [this, alive] {
      if (alive.lock()) saveV2();
    });
  }
}

bool Hub::mayPinFrom(const std::string& place) {
  const std::int64_t now = clock_.now();
  if (now - pinWindow_.start >= kHourMs) pinWindow_ = {now, 0};
  auto record = pinTries_.take(place).value_or(Window{now, 0});
  if (now - record.start >= kHourMs) record = {now, 0};
  if (record.n >= kPinsPerPlace || pinWindow_.n >= kPinsPerHour) {
    pinTries_.put(place, record);
    return false;
  }
  pinTries_.put(place, Window{record.start, record.n + 1});
  ++pinWindow_.n;
  while (pinTries_.size() > kMostPinPlaces)
    pinTries_.popFront();
  return true;
}

bool Hub::holdRefusal(const std::string& id) {
  const std::int64_t now = clock_.now();
  const auto previous = refusedAt_.take(id);
  refusedAt_.put(id, now);
  while (refusedAt_.size() > kMostRefused)
    refusedAt_.popFront();
  return previous && now - *previous < kHourMs && refusalTimers_.size() < kMostHeldRefusals;
}

void Hub::loadV2() {
  if (!v2Log_) return;
  auto entries = v2Log_->load([](const base::Json& whole) {
    std::vector<std::pair<std::string, base::Json>> out;
    if (const auto ids = whole.find("ids"); ids != whole.end() && ids->is_array())
      for (const auto& id : *ids)
        if (id.is_string()) out.emplace_back(id.get<std::string>(), 1);
    return out;
  });
  std::vector<std::string> ids;
  for (const auto& [id, value] : entries)
    if (isHex(id, 32)) ids.push_back(id);
  const std::size_t from = ids.size() > kMostPinned ? ids.size() - kMostPinned : 0;
  for (std::size_t i = from; i < ids.size(); ++i)
    v2Ids_.put(ids[i], 1);
}

void Hub::saveV2() {
  clock_.cancel(v2Save_);
  v2Save_ = 0;
  if (v2Log_)
    v2Log_->flush(v2Ids_.size(), [this] {
      KeptLog::Entries all;
      for (const auto& [id, unused] : v2Ids_)
        all.put(id, 1);
      return all;
    });
}

}  // namespace relay
