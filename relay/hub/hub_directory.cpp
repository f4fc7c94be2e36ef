// Directory requests the hub refuses or serves itself (identity moves), rooms that live on a home relay,
// and guests whose rooms live here.

#include <algorithm>
#include <array>

#include "relay/home_record/home_desk.h"
#include "relay/hub/guest_socket.h"
#include "relay/hub/hub.h"
#include "relay/hub/hub_services.h"
#include "relay/moves/relay_moves.h"

namespace relay {

namespace {

constexpr std::array<const char*, 11> kAccountWords = {
    "acct-put",   "acct-find",  "acct-text",   "acct-get",  "acct-seed", "acct-devices",
    "acct-hello", "acct-leave", "acct-delete", "acct-move", "acct-wasnt"};
constexpr std::array<const char*, 3> kWordWords = {"word-set", "word-drop", "word"};
constexpr std::array<const char*, 3> kInviteWords = {"invite", "invites", "invites-drop"};
constexpr std::int64_t kMoveWindowMs = 3'600'000;
constexpr std::int64_t kMovesPerId = 10;
constexpr std::int64_t kMovesPerPlace = 30;
constexpr std::size_t kMostMoveTries = 10'000;
constexpr std::size_t kMostGuestsPerLink = 20'000;

template <std::size_t N>
bool among(const std::array<const char*, N>& words, const std::string& word) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

}  // namespace

void Hub::directory(const EndPtr& end, const base::Json& m) {
  const std::string dir = m["dir"].get<std::string>();
  auto refuse = [&](const char* sentence) {
    base::OrderedJson answer;
    answer["dir"] = "err";
    answer["about"] = dir;
    answer["err"] = sentence;
    end->say(answer);
  };
  if (auto answer = homeDesk_->said(end->id, m)) return end->say(*answer);
  // A lookup at another relay is federation's; this relay cannot pass it on, and its own directory must
  // not answer for a relay it is not.
  const bool elsewhere = dir == "whois" && m.contains("at") && m["at"].is_string();
  if (dir != "move" && !elsewhere && config_.services && !end->guest &&
      config_.services->take(ServiceAsker{end->id, end->key, end->device, end->from}, m,
                             sayWithHome(end, dir)))
    return;
  if (among(kAccountWords, dir)) return refuse("This server keeps no accounts.");
  if (dir == "move") return moveSaid(end, m);
  if (among(kWordWords, dir)) return refuse("This server keeps no invite words.");
  if (among(kInviteWords, dir)) return refuse("This server keeps no invites.");
  refuse("This server keeps no handles.");
}

// A name's holder comes with the home record this relay keeps of that account, so whoever asks learns
// where to reach it in the same answer; a record under another key is left out.
HubServices::Say Hub::sayWithHome(const EndPtr& end, const std::string& dir) {
  if (dir != "whois") return end->say;
  std::weak_ptr<bool> alive = alive_;
  return [this, alive, say = end->say](const base::OrderedJson& answer) {
    if (!alive.lock() || !answer.contains("id") || !answer["id"].is_string() || !answer.contains("key") ||
        !answer["key"].is_string() || answer.contains("home"))
      return say(answer);
    const auto record = homeBook_->of(answer["id"].get<std::string>());
    if (!record || base::toBase64(record->key()) != answer["key"].get<std::string>()) return say(answer);
    base::OrderedJson withHome = answer;
    withHome["home"] = record->toJson();
    say(withHome);
  };
}

// Fresh key pairs cost a client nothing, so moves handed in are rated per id and per place before the
// ledger spends a signature check on them.
bool Hub::mayMove(const std::string& id, const std::string& place) {
  const std::int64_t now = clock_.now();
  auto takeOne = [&](LinkedMap<std::string, Window>& table, const std::string& key, std::int64_t most) {
    Window window = table.take(key).value_or(Window{now, 0});
    if (now - window.start >= kMoveWindowMs) window = {now, 0};
    const bool ok = window.n < most;
    if (ok) ++window.n;
    table.put(key, window);
    while (table.size() > kMostMoveTries)
      table.popFront();
    return ok;
  };
  if (!takeOne(moveTriesById_, id, kMovesPerId)) return false;
  if (!takeOne(moveTriesByPlace_, place, kMovesPerPlace)) {
    if (Window* window = moveTriesById_.find(id); window && window->n > 0) --window->n;
    return false;
  }
  return true;
}

void Hub::moveSaid(const EndPtr& end, const base::Json& m) {
  auto refuse = [&](const std::string& err) {
    base::OrderedJson answer;
    answer["dir"] = "move";
    answer["ok"] = false;
    answer["err"] = err;
    end->say(answer);
  };
  if (!mayMove(end->id, end->from)) return refuse("busy");
  const base::Json value = m.contains("move") ? m["move"] : base::Json();
  const auto statement = RelayMoveStatement::check(value, clock_.now());
  if (!statement) return refuse("bad");
  if (statement->newId() != end->id) return refuse("not yours");
  const auto [entry, outcome] = moves_->take(value);
  // A full ledger is the relay's limit, not the statement's fault: the client may try again later.
  if (outcome == MoveTake::full) return refuse("busy");
  if (!entry || outcome == MoveTake::late || outcome == MoveTake::taken || outcome == MoveTake::bad)
    return refuse(relay::nameOf(outcome));
  // On disk before the answer: a relay that dies after saying "ok" must still know the old id is retired.
  moves_->save();
  base::OrderedJson answer;
  answer["dir"] = "move";
  answer["ok"] = true;
  answer["o"] = statement->oldId();
  answer["n"] = statement->newId();
  answer["listed"] = entry->move.newId() == statement->newId() ? entry->listed : entry->contestListed;
  answer["contested"] = entry->contest.has_value() || entry->wasnt.has_value();
  if (outcome == MoveTake::repeat) answer["again"] = true;
  end->say(answer);
}

bool Hub::roomsAway(const EndPtr& end, const HubMessage& payload) {
  if (!end->goesHome || !end->homeSerial || !end->homeLink) return false;
  federation_.roomTo(*end->homeSerial, end->id, end->device, payload, *end->homeLink);
  return true;
}

void Hub::roomBack(std::int64_t serial, const HubMessage& item) {
  const EndPtr* end = homeEnds_.find(serial);
  if (end && (*end)->socket->isOpen()) (*end)->socket->add(item);
}

int Hub::checkRoomHome() {
  const bool away = federation_.roomsAway();
  std::vector<EndPtr> all;
  for (const auto& [id, list] : ends_)
    all.insert(all.end(), list.begin(), list.end());
  int n = 0;
  for (const auto& end : all) {
    if (end->goesHome == away) continue;
    end->socket->close(4012, "rooms moved");
    ++n;
  }
  return n;
}

void Hub::guestSaid(std::int64_t link, std::int64_t serial, const std::string& id, const std::string& device,
                    const HubMessage& payload) {
  if (!isHex(id, 32) || moves_->retired(id)) return;
  const std::string key = std::to_string(link) + "/" + std::to_string(serial);
  EndPtr end;
  if (EndPtr* found = guestEnds_.find(key)) {
    end = *found;
  } else {
    const std::string prefix = std::to_string(link) + "/";
    std::size_t onLink = 0;
    for (const auto& [k, unused] : guestEnds_)
      if (k.rfind(prefix, 0) == 0) ++onLink;
    if (onLink >= kMostGuestsPerLink) return;
    end = std::make_shared<HubEnd>();
    end->guest = true;
    end->id = id;
    end->device = device;
    end->from = "relay:" + std::to_string(link);
    std::weak_ptr<bool> alive = alive_;
    end->socket = std::make_shared<GuestSocket>(federation_, link, serial, [this, alive, link, serial] {
      if (alive.lock()) guestGone(link, serial);
    });
    std::weak_ptr<HubSocket> weakSocket = end->socket;
    end->say = [this, weakSocket](const base::OrderedJson& m) {
      if (auto socket = weakSocket.lock()) tell(socket, m);
    };
    guestEnds_.put(key, end);
  }
  if (end->id != id) return;
  if (const auto* bytes = std::get_if<base::Bytes>(&payload)) {
    if (!bytes->empty() && ((*bytes)[0] == 2 || (*bytes)[0] == 3 || (*bytes)[0] == 4)) packet(end, *bytes);
    return;
  }
  const auto parsed = base::parseJson(std::get<std::string>(payload));
  if (!parsed || !parsed->is_object() || !shallow(*parsed)) return;
  const base::Json& m = *parsed;
  if (m.contains("present") && m["present"].is_boolean() && m["present"].get<bool>()) {
    guestCame(end, m.contains("mode") ? m["mode"] : base::Json());
  } else if (aboutRooms(m)) {
    roomSaid(end, m);
  } else if (sharedWithRooms(m)) {
    sharedSaid(end, m);
  }
}

void Hub::guestCame(const EndPtr& end, const base::Json& mode) {
  auto& list = guests_.getOrAdd(end->id);
  if (std::find(list.begin(), list.end(), end) != list.end()) return;
  const bool wasAbsent = !present(end->id);
  guests_.find(end->id)->push_back(end);
  cameIn(end->id, wasAbsent, mode);
}

void Hub::guestGone(std::int64_t link, std::int64_t serial) {
  if (auto end = guestEnds_.take(std::to_string(link) + "/" + std::to_string(serial))) guestLeft(*end);
}

void Hub::guestsGone(std::int64_t link) {
  const std::string prefix = std::to_string(link) + "/";
  for (const auto& key : guestEnds_.keys()) {
    if (key.rfind(prefix, 0) != 0) continue;
    if (auto end = guestEnds_.take(key)) guestLeft(*end);
  }
}

void Hub::guestLeft(const EndPtr& end) {
  outOfRooms(end);
  for (const auto& id : end->watching.keys()) {
    if (auto* set = watchers_.find(id)) {
      set->erase(end.get());
      if (set->empty()) watchers_.erase(id);
    }
  }
  if (auto* list = guests_.find(end->id)) {
    const auto it = std::find(list->begin(), list->end(), end);
    if (it != list->end()) {
      list->erase(it);
      if (list->empty()) guests_.erase(end->id);
      stillHereOrGone(end->id);
    }
  }
}

}  // namespace relay
