#include "app/net/names/name_watch.h"

#include <algorithm>
#include <limits>

#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"

namespace net {

namespace {

// All devices of one account must agree on it, so that they split the days between them.
const char* const spreadLabel = "zelko-wspread v1 ";

std::uint32_t bigEndian(const base::Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

}  // namespace

std::string tidyName(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n");
  std::string name =
      first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto at = name.find_first_not_of('@');
  name.erase(0, at == std::string::npos ? name.size() : at);
  return name;
}

NameWatch::NameWatch(Hooks hooks, base::Clock& clock)
    : hooks_(std::move(hooks)),
      clock_(clock),
      store_(NameWatchStore::Hooks{hooks_.read, hooks_.keep, [this] { return hooks_.ownId(); },
                                   [this] {
                                     std::set<std::string> ids;
                                     for (const auto& f : friends())
                                       ids.insert(f.id);
                                     return ids;
                                   },
                                   [this] { return relayNow(); }},
             clock) {}

NameWatch::~NameWatch() {
  timer_.cancel();
}

base::Stream<NameChange>& NameWatch::notices() {
  static base::Stream<NameChange> stream;
  return stream;
}

std::string NameWatch::relayNow() const {
  try {
    return hooks_.relayNow ? hooks_.relayNow() : std::string();
  } catch (...) {
    return "";
  }
}

std::vector<WatchedName> NameWatch::friends() const {
  try {
    return hooks_.friends ? hooks_.friends() : std::vector<WatchedName>{};
  } catch (...) {
    return {};
  }
}

std::optional<std::string> NameWatch::tidyUsername() const {
  const auto name = hooks_.username ? hooks_.username() : std::nullopt;
  if (!name) return std::nullopt;
  const std::string tidy = tidyName(*name);
  if (tidy.empty()) return std::nullopt;
  return tidy;
}

NameBook& NameWatch::here() {
  return store_.books().getOrAdd(relayNow());
}

std::pair<int, int> NameWatch::shareNow() const {
  try {
    if (hooks_.share) {
      const auto [index, count] = hooks_.share();
      if (count > 0 && index >= 0 && index < count) return {index, count};
    }
  } catch (...) {
  }
  return {0, 1};
}

void NameWatch::start() {
  if (started_ || store_.wiped()) return;
  store_.load();
  started_ = true;
  plan();
}

void NameWatch::stop() {
  timer_.cancel();
  started_ = false;
}

void NameWatch::wipe() {
  stop();
  store_.wipe();
  tell();
}

std::pair<std::int64_t, std::int64_t> NameWatch::spread(const std::string& friendId) const {
  const std::string own = hooks_.ownId ? hooks_.ownId().value_or("") : "";
  const base::Bytes h = NetCrypto::sha256(base::bytesOf(std::string(spreadLabel) + own + " " + friendId));
  const std::int64_t offset = (bigEndian(h, 0) & 0x7fffffffu) % dayMs;
  const std::int64_t seed = bigEndian(h, 4) & 0x7fffffffu;
  return {seed, offset};
}

std::int64_t NameWatch::turnAfter(const std::string& friendId, std::int64_t at) {
  const auto [index, count] = shareNow();
  const auto [seed, offset] = spread(friendId);
  const std::int64_t turnDay = (seed + index) % count;
  const std::int64_t cycle = count * dayMs;
  std::int64_t g = (at - turnDay * dayMs - offset) % cycle;
  if (g < 0) g += cycle;
  return at + cycle - g;
}

std::int64_t NameWatch::dueAt(const std::string& friendId) {
  NameBook& book = here();
  const std::int64_t t = now();
  const auto checked = book.checked.find(friendId);
  if (checked == book.checked.end()) {
    const auto start = book.start.find(friendId);
    if (start != book.start.end() && t >= start->second) return turnAfter(friendId, start->second);
    book.start[friendId] = t;
    unsaved_ = true;
    return turnAfter(friendId, t);
  }
  const std::int64_t c = std::min(checked->second, t);
  if (book.changes.contains(friendId)) return c + dayMs;
  return std::max(c + dayMs, turnAfter(friendId, c));
}

void NameWatch::plan() {
  timer_.cancel();
  if (!started_ || store_.wiped() || busy_) return;
  const auto list = friends();
  if (list.empty() && renames_.empty() && !ownDue_) return;
  const std::int64_t t = now();
  std::int64_t due = t;
  if (renames_.empty() && !ownDue_) {
    due = std::numeric_limits<std::int64_t>::max();
    for (const auto& f : list)
      due = std::min(due, dueAt(f.id));
  }
  if (unsaved_) {
    unsaved_ = false;
    store_.save();
  }
  if (lastAsk_ > t) lastAsk_ = t;
  const auto [index, count] = shareNow();
  std::int64_t slot = std::max(lastAsk_ + spacingMs, notBefore_);
  if (hooks_.budget) slot = std::max(slot, hooks_.budget->nextFree(index, count));
  const std::int64_t wait = std::max<std::int64_t>(0, std::max(due, slot) - t);
  timer_ = base::Timer(
      base::Millis(wait), [this] { askDue(); }, clock_);
}

bool NameWatch::mayAsk() {
  const std::int64_t t = now();
  if (lastAsk_ > t) lastAsk_ = t;
  if (notBefore_ > t + holdBackMs) notBefore_ = t;
  const auto [index, count] = shareNow();
  if (hooks_.budget && !hooks_.budget->may(index, count)) return false;
  return t - lastAsk_ >= spacingMs && t >= notBefore_;
}

void NameWatch::askDue() {
  if (!started_ || store_.wiped() || busy_) return;
  if (mayAsk()) {
    if (ownDue_) {
      ownDue_ = false;
      (void)ownCheck();
      return;
    }
    if (renames_.empty()) {
      std::vector<std::pair<std::int64_t, WatchedName>> due;
      for (const auto& f : friends())
        if (const auto at = dueAt(f.id); at <= now()) due.emplace_back(at, f);
      std::stable_sort(due.begin(), due.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      if (!due.empty()) {
        (void)askFriend(due.front().second);
        return;
      }
    } else {
      auto [id, name] = renames_.front();
      renames_.erase(id);
      (void)askRename(id, name);
      return;
    }
  }
  plan();
}

std::string NameWatch::nameFor(const WatchedName& friendName) {
  NameBook& book = here();
  const std::string tidy = tidyName(friendName.username);
  if (auto it = book.names.find(friendName.id); it != book.names.end()) {
    if (it->second != tidy) return it->second;
    book.names.erase(it);
  }
  return tidy;
}

bool NameWatch::sameKey(const std::optional<NameHolder>& holder, const std::string& id) const {
  if (!holder || holder->id != id) return false;
  const auto key = base::fromBase64(holder->key);
  return key && NetCrypto::idOf(*key) == id;
}

void NameWatch::took() {
  busy_ = true;
  lastAsk_ = now();
  const auto [index, count] = shareNow();
  if (hooks_.budget) hooks_.budget->took(index, count);
}

void NameWatch::failed(const std::string& text) {
  if (LookupBudget::isRefusal(text)) {
    if (hooks_.budget) hooks_.budget->refused();
  } else {
    notBefore_ = now() + holdBackMs;
  }
}

void NameWatch::after() {
  busy_ = false;
  store_.save();
  plan();
}

base::Task<void> NameWatch::askFriend(WatchedName friendName) {
  co_await base::boundTo(lifetime_);
  took();
  const std::string name = nameFor(friendName);
  try {
    const auto holder = co_await hooks_.whois(name);
    notBefore_ = 0;
    NameBook& book = here();
    book.checked[friendName.id] = now();
    if (!holder || sameKey(holder, friendName.id)) {
      if (holder) book.confirmed[friendName.id] = now();
      book.told.erase(friendName.id);
      if (book.changes.erase(friendName.id) > 0) tell();
    } else if (book.confirmed.contains(friendName.id)) {
      auto open = book.changes.find(friendName.id);
      if (open == book.changes.end() || open->second.id != holder->id || open->second.name != name) {
        book.changes[friendName.id] = NameChange{name, holder->id, now(), NameKind::friendName, std::nullopt};
        tell();
      }
      const NameChange notice = book.changes[friendName.id];
      const auto told = book.told.find(friendName.id);
      if (told == book.told.end() || now() - told->second >= dayMs) {
        book.told[friendName.id] = now();
        if (hooks_.send) {
          Envelope::Options options;
          options.body = base::OrderedJson{{"u", name}, {"i", holder->id}, {"at", notice.at}};
          try {
            co_await hooks_.send(friendName.id, Envelope("name", std::move(options)));
          } catch (const base::Cancelled&) {
            throw;
          } catch (...) {
          }
        }
      }
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    failed(error.what());
  }
  after();
}

base::Task<void> NameWatch::askRename(std::string friendId, std::string name) {
  co_await base::boundTo(lifetime_);
  took();
  try {
    const auto holder = co_await hooks_.whois(name);
    notBefore_ = 0;
    if (sameKey(holder, friendId)) {
      NameBook& book = here();
      book.names[friendId] = name;
      book.confirmed[friendId] = now();
      book.checked[friendId] = now();
      book.told.erase(friendId);
      if (book.changes.erase(friendId) > 0) tell();
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    failed(error.what());
  }
  after();
}

base::Task<void> NameWatch::ownCheck() {
  co_await base::boundTo(lifetime_);
  const auto id = hooks_.ownId ? hooks_.ownId() : std::nullopt;
  const auto name = tidyUsername();
  NameBook& first = here();
  if (!id || !name) {
    if (first.own) {
      first.own.reset();
      store_.save();
      tell();
    }
    plan();
    co_return;
  }
  if (first.own && first.own->name != *name) first.own.reset();
  if (now() - lastOwnCheck_ < holdBackMs) {
    plan();
    co_return;
  }
  if (!mayAsk()) {
    ownDue_ = true;
    plan();
    co_return;
  }
  lastOwnCheck_ = now();
  busy_ = true;
  std::optional<std::string> heldKey;
  bool heldFailed = false;
  try {
    if (hooks_.heldName) heldKey = co_await hooks_.heldName();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    heldFailed = true;
  }
  const bool held = heldKey && hooks_.nameKeyOf && *heldKey == hooks_.nameKeyOf(*name);
  const std::string relay = relayNow();
  const auto& remembered = store_.remembered();
  const bool rememberedHere = std::any_of(remembered.begin(), remembered.end(), [&](const RememberedName& r) {
    return r.username == *name && r.relay == relay;
  });
  if (!held && !rememberedHere) {
    if (here().own) {
      here().own.reset();
      tell();
    }
    after();
    co_return;
  }
  took();
  try {
    const auto holder = co_await hooks_.whois(*name);
    notBefore_ = 0;
    NameBook& book = here();
    if (holder && !sameKey(holder, *id)) {
      NameKind kind = NameKind::changed;
      if (std::any_of(remembered.begin(), remembered.end(), [&](const RememberedName& r) {
            return r.username == *name && r.relay == relay && r.id == holder->id;
          }))
        kind = NameKind::old;
      else if (held)
        kind = NameKind::contradicts;
      else if (heldFailed || !heldKey)
        kind = NameKind::none;
      if (!book.own || book.own->id != holder->id || book.own->kind != kind) {
        book.own = NameChange{*name, holder->id, now(), kind, std::nullopt};
        tell();
      }
      say(*book.own);
    } else {
      if (holder) store_.remember(RememberedName{now(), *id, relay, *name});
      if (book.own) {
        book.own.reset();
        tell();
      }
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    failed(error.what());
  }
  after();
}

void NameWatch::say(const NameChange& change, std::int64_t within) {
  if (change.kind == NameKind::friendName) return;
  auto& said = store_.said();
  const std::int64_t t = now();
  said.eraseIf(
      [&](const auto& item) { return t - item.second >= NameWatchStore::monthMs || item.second > t; });
  if (const auto* at = said.find(change.key()); at && t - *at < within) return;
  store_.markSaid(change);
  latest_ = change;
  if (shared_) notices().add(change);
}

void NameWatch::friendsChanged() {
  if (store_.wiped()) return;
  std::set<std::string> ids;
  for (const auto& f : friends())
    ids.insert(f.id);
  bool stale = false;
  for (auto& [relay, book] : store_.books())
    for (const auto& [id, change] : book.changes)
      if (!ids.contains(id)) stale = true;
  if (stale) {
    store_.save();
    tell();
  }
  if (started_) plan();
}

void NameWatch::signedIn() {
  if (!started_ || store_.wiped()) return;
  if (notBefore_ <= now() + holdBackMs) notBefore_ = 0;
  ownDue_ = true;
  if (!busy_ && mayAsk())
    askDue();
  else
    plan();
}

void NameWatch::heard(const std::string& senderId, const Envelope& envelope) {
  if (envelope.kind() != "name" || store_.wiped()) return;
  const auto id = hooks_.ownId ? hooks_.ownId() : std::nullopt;
  const auto name = tidyUsername();
  const auto list = friends();
  if (!id || !name ||
      std::none_of(list.begin(), list.end(), [&](const WatchedName& f) { return f.id == senderId; }))
    return;
  const auto& body = envelope.body();
  if (!body.is_object() || !body.contains("u") || !body["u"].is_string() || !body.contains("i") ||
      !body["i"].is_string())
    return;
  const std::string holder = body["i"].get<std::string>();
  const bool holderIsId = holder.size() == 32 && std::all_of(holder.begin(), holder.end(), [](char c) {
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                          });
  if (tidyName(body["u"].get<std::string>()) != *name || !holderIsId || holder == *id) return;
  const std::int64_t t = now();
  if (auto last = lastReport_.find(senderId); last != lastReport_.end() && t - last->second < hourMs) return;
  lastReport_[senderId] = t;
  NameChange notice{*name, holder, t, NameKind::told, senderId};
  std::erase_if(store_.toldNotices(), [&](const NameChange& c) {
    return c.from == std::optional(senderId) || t - c.at >= NameWatchStore::weekMs;
  });
  store_.addTold(notice);
  say(notice, NameWatchStore::weekMs);
  store_.save();
  tell();
}

void NameWatch::usernameChanged() {
  const auto name = tidyUsername();
  bool dropped = false;
  for (auto& [relay, book] : store_.books())
    if (book.own && (!name || book.own->name != *name)) {
      book.own.reset();
      dropped = true;
    }
  if (dropped) {
    store_.save();
    tell();
  }
}

void NameWatch::claimed(const std::string& name) {
  if (store_.wiped()) return;
  const auto id = hooks_.ownId ? hooks_.ownId() : std::nullopt;
  if (!id) return;
  store_.remember(RememberedName{now(), *id, relayNow(), tidyName(name)});
  store_.save();
  usernameChanged();
}

void NameWatch::confirmed(const std::string& friendId) {
  if (store_.wiped()) return;
  NameBook& book = here();
  book.confirmed[friendId] = now();
  book.checked[friendId] = now();
  if (book.changes.erase(friendId) > 0) tell();
  store_.save();
  if (started_) plan();
}

void NameWatch::saidName(const std::string& friendId, const std::string& name) {
  if (!started_ || store_.wiped()) return;
  const auto list = friends();
  const auto f =
      std::find_if(list.begin(), list.end(), [&](const WatchedName& w) { return w.id == friendId; });
  const std::string tidy = tidyName(name);
  if (f == list.end() || tidy.empty() || tidy == nameFor(*f)) return;
  const std::int64_t t = now();
  if (auto last = lastRename_.find(friendId); last != lastRename_.end() && t - last->second < hourMs) return;
  lastRename_[friendId] = t;
  renames_.put(friendId, tidy);
  renames_.dropOldestBeyond(16);
  plan();
}

std::vector<std::pair<NameChange, std::string>> NameWatch::changes() {
  std::vector<std::pair<NameChange, std::string>> out;
  for (const auto& [id, change] : here().changes)
    out.emplace_back(change, id);
  return out;
}

std::optional<NameChange> NameWatch::changeFor(const std::string& friendId) {
  const auto& book = here();
  const auto it = book.changes.find(friendId);
  if (it == book.changes.end()) return std::nullopt;
  return it->second;
}

std::vector<NameChange> NameWatch::toldMe() {
  const auto name = tidyUsername();
  std::vector<NameChange> out;
  if (!name) return out;
  for (const auto& c : store_.toldNotices())
    if (now() - c.at < NameWatchStore::weekMs && c.name == *name) out.push_back(c);
  return out;
}

std::optional<NameChange> NameWatch::own() {
  const auto name = tidyUsername();
  const auto& book = here();
  if (!name || !book.own || book.own->name != *name) return std::nullopt;
  return book.own;
}

std::int64_t NameWatch::lastAsked() {
  return here().latest();
}

}  // namespace net
