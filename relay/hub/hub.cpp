#include "relay/hub/hub.h"

#include <arpa/inet.h>

#include <algorithm>
#include <iostream>

#include "base/text.h"
#include "relay/held_store/held_store.h"
#include "relay/home_record/home_book.h"
#include "relay/home_record/home_desk.h"
#include "relay/hub/hub_conn.h"
#include "relay/hub/hub_crypto.h"
#include "relay/kept_log/kept_log.h"
#include "relay/moves/relay_moves.h"
#include "relay/wire/hub_wire.h"

namespace relay {

namespace {

constexpr std::int64_t kHomeTickMs = 30'000;
constexpr std::int64_t kSweepTickMs = 600'000;

std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

Hub::Hub(HubConfig config, HubFederation& federation, HubClock& clock, HubWorker& worker, HubTraffic* traffic)
    : config_(std::move(config)), federation_(federation), clock_(clock), worker_(worker), traffic_(traffic) {
  helpers_ = linkHelpers(config_.helpers);
  names_ = hubNames(config_.names);
  since_ = clock_.now();
  moves_ = std::make_unique<RelayMoves>(config_.folder, clock_, config_.mostMoves);
  moves_->listen([this](MoveEntry& entry, MoveChange change) { moveChanged(entry, change); });
  std::optional<std::filesystem::path> homesFile;
  if (config_.folder) homesFile = *config_.folder / "homes.json";
  homeBook_ = std::make_unique<HomeBook>(homesFile, clock_, worker_);
  homeDesk_ = std::make_unique<HomeDesk>(*homeBook_, clock_);
  if (config_.folder) {
    v2Log_ = std::make_unique<KeptLog>(*config_.folder / "hub-v2.json", clock_, worker_);
    if (!config_.pass.empty())
      passLog_ = std::make_unique<KeptLog>(*config_.folder / "hub-pass.json", clock_, worker_);
  }
  std::weak_ptr<bool> alive = alive_;
  HubHooks hooks;
  hooks.deliver = [this, alive](const std::string& to, const std::string& from, base::ByteView payload) {
    return alive.lock() ? deliver(to, from, payload) : std::nullopt;
  };
  hooks.isHere = [this, alive](const std::string& id) { return alive.lock() && isHere(id); };
  hooks.knows = [this, alive](const std::string& id) { return alive.lock() && knows(id); };
  hooks.moves = moves_.get();
  hooks.isChallenge = [this, alive](const std::string& c) {
    return alive.lock() && challenges_.count(c) != 0;
  };
  hooks.guestSaid = [this, alive](std::int64_t link, std::int64_t serial, const std::string& id,
                                  const std::string& device, const HubMessage& payload) {
    if (alive.lock()) guestSaid(link, serial, id, device, payload);
  };
  hooks.guestGone = [this, alive](std::int64_t link, std::int64_t serial) {
    if (alive.lock()) guestGone(link, serial);
  };
  hooks.guestsGone = [this, alive](std::int64_t link) {
    if (alive.lock()) guestsGone(link);
  };
  hooks.roomBack = [this, alive](std::int64_t serial, const HubMessage& item) {
    if (alive.lock()) roomBack(serial, item);
  };
  hooks.roomHomeMoved = [this, alive] {
    if (alive.lock()) checkRoomHome();
  };
  federation_.bind(std::move(hooks));
}

Hub::~Hub() {
  *alive_ = false;
  if (!stopped_) {
    for (auto id : {sweepTimer_, homeTimer_, passSave_, v2Save_, movesSave_})
      clock_.cancel(id);
    for (auto id : refusalTimers_)
      clock_.cancel(id);
    for (auto& [raw, conn] : conns_) {
      clock_.cancel(conn->helloTimer);
      clock_.cancel(conn->refusalTimer);
    }
  }
}

void Hub::start() {
  homeBook_->load();
  moves_->load();
  loadV2();
  loadPass();
  loadHeld();
  moves_->settle();
  federation_.start();
  startTimers();
}

void Hub::startTimers() {
  std::weak_ptr<bool> alive = alive_;
  if (!homeTimer_) {
    homeTimer_ = clock_.after(kHomeTickMs, [this, alive] {
      if (!alive.lock()) return;
      homeTimer_ = 0;
      const int n = checkRoomHome();
      if (n > 0)
        std::cout << "rooms: " << n
                  << " connection(s) were not where their rooms are, closed to come back to them"
                  << std::endl;
      startTimers();
    });
  }
  if (!sweepTimer_) {
    sweepTimer_ = clock_.after(kSweepTickMs, [this, alive] {
      if (!alive.lock()) return;
      sweepTimer_ = 0;
      sweep();
      moves_->settle();
      moves_->save();
      startTimers();
    });
  }
}

void Hub::stop() {
  if (stopped_) return;
  stopped_ = true;
  homeBook_->saveNow();
  const std::int64_t waiting = federation_.queuedBytes();
  clock_.cancel(sweepTimer_);
  clock_.cancel(homeTimer_);
  sweepTimer_ = homeTimer_ = 0;
  for (auto id : refusalTimers_)
    clock_.cancel(id);
  refusalTimers_.clear();
  clock_.cancel(v2Save_);
  v2Save_ = 0;
  if (v2Log_)
    v2Log_->flushNow(
        [this] {
          KeptLog::Entries all;
          for (const auto& [id, unused] : v2Ids_)
            all.put(id, 1);
          return all;
        },
        v2Ids_.size());
  clock_.cancel(passSave_);
  passSave_ = 0;
  if (passLog_) passLog_->flushNow([this] { return allPass(); }, passKnown_.size());
  clock_.cancel(movesSave_);
  movesSave_ = 0;
  moves_->save();
  federation_.stop();
  for (const auto& [id, list] :
       std::vector<std::pair<std::string, std::vector<EndPtr>>>(ends_.begin(), ends_.end()))
    for (const auto& end : list)
      end->socket->close(1001);
  for (auto& [raw, conn] : conns_) {
    clock_.cancel(conn->helloTimer);
    clock_.cancel(conn->refusalTimer);
  }
  if (store_) store_->close(waiting == 0 ? std::optional<std::int64_t>(since_) : std::nullopt);
}

void Hub::attach(std::shared_ptr<HubSocket> socket, std::string from, bool own,
                 std::optional<std::string> reachedAs) {
  if (stopped_) {
    socket->close(1001);
    return;
  }
  if ((!own && waitingIn(from) >= kMostWaitingPerPlace) || (sockets_ >= kMostSockets && !makeRoom())) {
    socket->close(4503, "full");
    return;
  }
  ++sockets_;
  auto conn = std::make_shared<Conn>();
  conn->socket = socket;
  conn->from = std::move(from);
  conn->own = own;
  conn->counted = true;
  if (!own) {
    conn->waiting = true;
    conn->waitingAt = waiting_.insert(waiting_.end(), conn.get());
    ++waitingByPlace_[conn->from];
  }
  conn->challenge = crypto::randomBytes(32);
  conn->challengeHex = base::toHex(conn->challenge);
  challenges_.insert(conn->challengeHex);
  conns_.emplace(conn.get(), conn);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Conn> weak = conn;
  conn->helloTimer = clock_.after(kHelloMs, [alive, weak] {
    auto conn = weak.lock();
    if (!alive.lock() || !conn) return;
    conn->helloTimer = 0;
    if (!conn->end && !conn->link) conn->socket->close(4401, "no hello");
  });
  tell(socket, challengeOf(conn, reachedAs));
  socket->listen(
      [this, alive, weak](HubMessage message) {
        auto conn = weak.lock();
        if (alive.lock() && conn) onMessage(conn, message);
      },
      [this, alive, weak] {
        // The socket may end after the hub is gone; its clock went with it.
        if (!alive.lock()) return;
        // Runs on the loop after the socket's own callback, so a close inside a hub operation never
        // re-enters the hub's tables.
        clock_.post([this, alive, weak] {
          auto conn = weak.lock();
          if (alive.lock() && conn) leave(conn);
        });
      });
}

bool Hub::acceptsMore(const std::string& place) const {
  const auto upgrading = upgradesByPlace_.find(place);
  const int coming = upgrading == upgradesByPlace_.end() ? 0 : upgrading->second;
  if (stopped_ || waitingIn(place) + coming >= kMostWaitingPerPlace) return false;
  return sockets_ + upgrades_ < kMostSockets || static_cast<int>(waiting_.size()) > upgrades_;
}

void Hub::upgradeBegun(const std::string& place) {
  ++upgradesByPlace_[place];
  ++upgrades_;
}

void Hub::upgradeEnded(const std::string& place) {
  const auto it = upgradesByPlace_.find(place);
  if (it == upgradesByPlace_.end()) return;
  if (--it->second <= 0) upgradesByPlace_.erase(it);
  --upgrades_;
}

int Hub::waitingIn(const std::string& place) const {
  const auto it = waitingByPlace_.find(place);
  return it == waitingByPlace_.end() ? 0 : it->second;
}

void Hub::stopWaiting(Conn& conn) {
  if (!conn.waiting) return;
  conn.waiting = false;
  waiting_.erase(conn.waitingAt);
  const auto it = waitingByPlace_.find(conn.from);
  if (it != waitingByPlace_.end() && --it->second <= 0) waitingByPlace_.erase(it);
}

// A full hub makes room for a newcomer by closing a connection that has not signed in: the oldest one of
// the place with the most of them. Signed-in ends and relay links are never shut out this way, and a
// flood from a few places spends its own connections first.
bool Hub::makeRoom() {
  if (waiting_.empty()) return false;
  int most = 0;
  for (const auto& [place, n] : waitingByPlace_)
    most = std::max(most, n);
  Conn* victim = waiting_.front();
  for (Conn* conn : waiting_) {
    if (waitingIn(conn->from) == most) {
      victim = conn;
      break;
    }
  }
  stopWaiting(*victim);
  if (victim->counted) {
    victim->counted = false;
    --sockets_;
  }
  victim->settled = true;
  victim->socket->close(4503, "full");
  return true;
}

base::OrderedJson Hub::challengeOf(const ConnPtr& conn, const std::optional<std::string>& reachedAs) {
  base::OrderedJson challenge;
  challenge["hello"] = conn->challengeHex;
  challenge["peek"] = true;
  challenge["react"] = true;
  challenge["adm"] = true;
  challenge["quiet"] = true;
  if (!federation_.off()) {
    if (auto card = federation_.card()) challenge["relay"] = *card;
  }
  if (reachedAs) {
    if (auto sig = federation_.signReached(conn->challenge, *reachedAs))
      challenge["relaySig"] = base::toBase64(*sig);
  }
  if (!names_.empty()) challenge["v2"] = true;
  challenge["hosted"] = true;
  if (config_.place) challenge["place"] = *config_.place;
  if (!config_.pass.empty()) {
    challenge["pass"] = true;
    challenge["salt"] = config_.relayId;
  }
  return challenge;
}

void Hub::onMessage(const ConnPtr& conn, const HubMessage& message) {
  if (conn->left || stopped_) return;
  if (conn->link) {
    conn->link->message(message);
  } else if (conn->end) {
    dispatch(conn->end, message);
  } else if (!conn->settled) {
    hello(conn, message);
  }
}

void Hub::leave(const ConnPtr& conn) {
  if (conn->left) return;
  conn->left = true;
  clock_.cancel(conn->helloTimer);
  clock_.cancel(conn->refusalTimer);
  refusalTimers_.erase(conn->refusalTimer);
  challenges_.erase(conn->challengeHex);
  stopWaiting(*conn);
  if (conn->counted) {
    conn->counted = false;
    --sockets_;
  }
  conns_.erase(conn.get());
  if (conn->link) {
    auto link = std::move(conn->link);
    link->gone();
  }
  if (EndPtr end = std::move(conn->end)) {
    outOfRooms(end);
    if (end->homeSerial) {
      const bool was = homeEnds_.erase(*end->homeSerial);
      if (was && end->homeLink) federation_.roomEnded(*end->homeSerial, *end->homeLink);
    }
    for (const auto& id : end->watching.keys()) {
      if (auto* set = watchers_.find(id)) {
        set->erase(end.get());
        if (set->empty()) watchers_.erase(id);
      }
    }
    if (auto* list = ends_.find(end->id)) {
      const auto it = std::find(list->begin(), list->end(), end);
      if (it != list->end()) {
        list->erase(it);
        if (list->empty()) ends_.erase(end->id);
        stillHereOrGone(end->id);
      }
    }
  }
}

void Hub::tell(const std::shared_ptr<HubSocket>& socket, const base::OrderedJson& message) const {
  if (!socket || !socket->isOpen()) return;
  try {
    socket->add(message.dump(-1, ' ', false, base::OrderedJson::error_handler_t::replace));
  } catch (...) {
  }
}

int Hub::connected() const {
  int n = 0;
  for (const auto& [id, list] : ends_)
    n += static_cast<int>(list.size());
  return n;
}

std::vector<std::string> Hub::linkHelpers(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (const auto& raw : list) {
    const auto text = trim(raw);
    if (base::utf16Length(text) >= 9 && base::utf16Length(text) <= 200 && text.rfind("https://", 0) == 0)
      out.push_back(text);
    if (out.size() == 4) break;
  }
  return out;
}

std::set<std::string> Hub::hubNames(const std::vector<std::string>& list) {
  std::set<std::string> out;
  for (const auto& raw : list) {
    auto name = base::asciiLower(trim(raw));
    const auto length = base::utf16Length(name);
    if (length < 1 || length > 200 || name.find('/') != std::string::npos ||
        name.find(' ') != std::string::npos)
      continue;
    for (const char* port : {":443", ":80"}) {
      const std::string p = port;
      if (name.size() > p.size() && name.compare(name.size() - p.size(), p.size(), p) == 0) {
        name = name.substr(0, name.rfind(':'));
        break;
      }
    }
    out.insert(name);
  }
  return out;
}

std::string Hub::placeOf(const std::string& text) {
  in6_addr v6{};
  if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
  const auto* b = v6.s6_addr;
  bool mapped = b[10] == 0xff && b[11] == 0xff;
  for (int i = 0; i < 10; ++i)
    mapped = mapped && b[i] == 0;
  char buffer[64];
  if (mapped) {
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
  } else {
    std::snprintf(buffer, sizeof buffer, "%x:%x:%x::/48", (b[0] << 8) | b[1], (b[2] << 8) | b[3],
                  (b[4] << 8) | b[5]);
  }
  return buffer;
}

std::string Hub::nameOf(base::ByteView key) {
  return crypto::nameOf(key);
}

bool Hub::isHex(const base::Json& value, std::size_t n) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() != n) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void Hub::sweep() {
  const std::int64_t cutoff = clock_.now() - kAgeMs;
  for (const auto& key : kept_.keys()) {
    KeptRoom* room = kept_.find(key);
    while (!room->frames.empty() && room->frames.front()->at <= cutoff)
      removeOldestKept(key, *room);
    if (room->frames.empty()) kept_.erase(key);
  }
  for (const auto& id : held_.keys()) {
    auto* list = held_.find(id);
    std::deque<HeldPtr> young;
    for (auto& item : *list) {
      if (item->at <= cutoff) {
        heldBytes_ -= static_cast<std::int64_t>(item->frame.size()) + 256;
        unstore(*item);
      } else {
        young.push_back(item);
      }
    }
    if (young.empty()) {
      held_.erase(id);
    } else {
      *list = std::move(young);
    }
  }
}

}  // namespace relay
