#include "app/net/ledger/ledger.h"

#include <algorithm>

#include "base/log.h"

namespace net {
namespace {

constexpr char kIndexKey[] = "ldg";
constexpr char kBookPrefix[] = "ldg.";
constexpr char kRelayKey[] = "ldg_relay";
// An unreadable stored text is copied here before the next save replaces it.
constexpr char kAsideSuffix[] = ".aside";

std::optional<base::OrderedJson> objectOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  auto value = base::parseOrderedJson(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

base::Task<void> blankIfSet(std::shared_ptr<FsStore> store, std::string key) {
  auto text = co_await store->read(key);
  if (text && !text->empty()) co_await store->write(key, "");
}

}  // namespace

Ledger::Ledger(std::string deviceId, FriendTest isFriend, std::string ownId, std::shared_ptr<FsStore> store,
               base::Clock& clock)
    : clock_(clock),
      madeAt_(clock.epochMs()),
      ownId_(std::move(ownId)),
      deviceId_(std::move(deviceId)),
      store_(std::move(store)),
      isFriend_(std::move(isFriend)) {}

Ledger::~Ledger() = default;

bool Ledger::isFriend(const std::string& id) const {
  if (id == ownId_) return false;
  try {
    return isFriend_ && isFriend_(id);
  } catch (...) {
    return false;
  }
}

LedgerBook& Ledger::book(const std::string& friendId) {
  return books_.getOrAdd(friendId);
}

void Ledger::trim(const std::string& friendId, LedgerBook& b) {
  const std::int64_t cutOff = now() - weekMs;
  std::erase_if(b.sent, [&](const auto& e) { return e.at < cutOff; });
  std::erase_if(b.got, [&](const auto& e) { return e.at < cutOff; });
  std::erase_if(b.missing, [&](const auto& e) { return e.at < cutOff; });
  std::erase_if(b.unopened, [&](std::int64_t at) { return at < cutOff; });
  if (b.sent.size() > listCap) b.sent.erase(b.sent.begin(), b.sent.end() - listCap);
  while (b.got.size() > listCap) {
    b.droppedUpTo = std::max(b.droppedUpTo, b.got.front().at);
    b.got.erase(b.got.begin());
  }
  if (b.missing.size() > listCap) b.missing.erase(b.missing.begin(), b.missing.end() - listCap);
  if (b.unopened.size() > unopenedCap) b.unopened.erase(b.unopened.begin(), b.unopened.end() - unopenedCap);
  changed(friendId);
}

void Ledger::changed(const std::string& friendId) {
  dirty_.insert(friendId);
  saveSoon();
  tell();
}

void Ledger::tell() {
  if (!closed_) changes_.add(Changed{});
}

void Ledger::saveSoon() {
  if (!loaded_ || wiped_ || closed_ || saveTimer_.isActive()) return;
  saveTimer_ = base::Timer(
      base::Millis(saveDelayMs),
      [this] {
        saveTimer_ = base::Timer();
        flush();
      },
      clock_);
}

base::Task<void> Ledger::inTurn(std::function<base::Task<void>()> job) {
  base::Completer<void> tail;
  base::Task<void> previous = std::exchange(turn_, tail.task());
  co_await base::boundTo(lifetime_);
  if (previous.valid()) {
    try {
      co_await previous;
    } catch (...) {
    }
  }
  std::exception_ptr error;
  try {
    co_await job();
  } catch (...) {
    error = std::current_exception();
  }
  tail.complete();
  if (error) std::rethrow_exception(error);
}

base::Task<void> Ledger::flush() {
  saveTimer_.cancel();
  return inTurn([this] { return doFlush(); });
}

base::Task<void> Ledger::doFlush() {
  co_await base::boundTo(lifetime_);
  if (!loaded_ || wiped_) co_return;
  for (const auto& id : books_.keys()) {
    const LedgerBook* b = books_.find(id);
    if (b->empty() || !isFriend(id)) {
      books_.erase(id);
      dirty_.insert(id);
    }
  }
  keptSince_.eraseIf([this](const auto& item) { return !isFriend(item.first); });
  const std::set<std::string> snapshot = std::exchange(dirty_, {});
  const std::vector<std::string> storedNames = books_.keys();
  try {
    for (const auto& id : snapshot) {
      const LedgerBook* b = books_.find(id);
      if (!b && !onDisk_.contains(id)) continue;
      std::string text;
      if (b) text = base::compact(b->toJson());
      co_await store_->write(kBookPrefix + id, std::move(text));
    }
    const std::set<std::string> wasOnDisk = onDisk_;
    for (const auto& id : wasOnDisk) {
      if (books_.contains(id) || snapshot.contains(id)) continue;
      co_await store_->write(kBookPrefix + id, "");
    }
    if (wiped_) co_return;
    base::OrderedJson index = base::OrderedJson::object();
    index["d"] = deviceId_;
    index["f"] = storedNames;
    auto kept = base::OrderedJson::object();
    for (const auto& [id, at] : keptSince_)
      kept[id] = at;
    index["k"] = std::move(kept);
    if (pausedAt_ > 0) index["p"] = pausedAt_;
    co_await store_->write(kIndexKey, base::compact(index));
    onDisk_ = std::set<std::string>(storedNames.begin(), storedNames.end());
    if (relayDirty_) {
      relayDirty_ = false;
      base::OrderedJson relayFile = base::OrderedJson::object();
      auto list = base::OrderedJson::array();
      for (const auto& s : sessions_)
        list.push_back(s.toJson());
      auto records = base::OrderedJson::object();
      for (const auto& [address, record] : relayRecords_)
        records[address] = record.toJson();
      relayFile["s"] = std::move(list);
      relayFile["r"] = std::move(records);
      co_await store_->write(kRelayKey, base::compact(relayFile));
    }
    if (wiped_) co_await forget(store_);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    dirty_.insert(snapshot.begin(), snapshot.end());
    base::log::warning("ledger", std::string("save failed: ") + error.what());
  }
}

base::Task<void> Ledger::load() {
  if (loading_) return *loading_;
  auto task = doLoad();
  loading_ = task;
  task.whenDone([this, alive = std::weak_ptr<void>(lifetime_.token())] {
    if (!alive.expired()) loading_.reset();
  });
  return task;
}

base::Task<std::optional<base::OrderedJson>> Ledger::readObject(std::string key) {
  co_await base::boundTo(lifetime_);
  std::optional<std::string> text;
  try {
    text = co_await store_->read(key);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    base::log::warning("ledger", "could not read " + key + ": " + error.what());
    co_return std::nullopt;
  }
  auto value = objectOf(text);
  if (!value && text && !text->empty()) {
    // Keep what could not be read where a person can look at it; the next save replaces the original.
    base::log::warning("ledger", "unreadable " + key + " kept aside as " + key + kAsideSuffix);
    try {
      co_await store_->write(key + kAsideSuffix, *text);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  co_return value;
}

base::Task<void> Ledger::doLoad() {
  co_await base::boundTo(lifetime_);
  if (loaded_ || wiped_ || closed_) co_return;
  bool saveDue = false;
  std::set<std::string> storedNames;
  auto index = co_await readObject(kIndexKey);
  if (index) {
    const auto d = index->find("d");
    if (d != index->end() && d->is_string() && d->get<std::string>() == deviceId_) {
      if (auto k = index->find("k"); k != index->end() && k->is_object())
        for (const auto& [id, at] : k->items()) {
          if (!at.is_number_integer()) continue;
          const auto stored = at.get<std::int64_t>();
          if (auto* meanwhile = keptSince_.find(id))
            *meanwhile = std::min(*meanwhile, stored);
          else
            keptSince_.set(id, stored);
        }
      if (auto p = index->find("p");
          p != index->end() && p->is_number_integer() && p->get<std::int64_t>() > 0) {
        // Nothing was booked while the direct network was dropped, so a friend's record is whole only
        // from this ledger's creation on.
        for (auto& [id, at] : keptSince_)
          at = std::max(at, madeAt_);
        saveDue = true;
      }
      if (auto f = index->find("f"); f != index->end() && f->is_array())
        for (const auto& item : *f) {
          if (!item.is_string()) continue;
          const std::string id = item.get<std::string>();
          storedNames.insert(id);
          auto stored = co_await readObject(kBookPrefix + id);
          if (wiped_ || closed_ || !stored) continue;
          auto storedBook = LedgerBook::fromJson(*stored);
          if (!storedBook) continue;
          if (const LedgerBook* meanwhile = books_.find(id)) {
            for (const auto& s : meanwhile->sent) {
              std::erase_if(storedBook->sent, [&](const auto& e) { return e.id == s.id; });
              storedBook->sent.push_back(s);
            }
            for (const auto& g : meanwhile->got)
              if (std::none_of(storedBook->got.begin(), storedBook->got.end(),
                               [&](const auto& e) { return e.id == g.id; }))
                storedBook->got.push_back(g);
            storedBook->missing.insert(storedBook->missing.end(), meanwhile->missing.begin(),
                                       meanwhile->missing.end());
            storedBook->unopened.insert(storedBook->unopened.end(), meanwhile->unopened.begin(),
                                        meanwhile->unopened.end());
          }
          books_.set(id, std::move(*storedBook));
        }
      if (auto relayFile = co_await readObject(kRelayKey); relayFile && !wiped_ && !closed_) {
        std::vector<RelaySession> older;
        if (auto s = relayFile->find("s"); s != relayFile->end() && s->is_array())
          for (const auto& item : *s) {
            auto session = RelaySession::fromJson(item);
            if (!session) continue;
            const bool known = std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& m) {
              return m.relay == session->relay && m.start == session->start;
            });
            if (!known) older.push_back(std::move(*session));
          }
        sessions_.insert(sessions_.begin(), older.begin(), older.end());
        if (auto r = relayFile->find("r"); r != relayFile->end() && r->is_object())
          for (const auto& [address, record] : r->items())
            if (!relayRecords_.contains(address))
              relayRecords_.set(address, RelayRecord::fromJson(address, record));
      }
    } else {
      // Another device id's ledger: take nothing, and let the next save overwrite or blank it.
      if (auto f = index->find("f"); f != index->end() && f->is_array())
        for (const auto& item : *f)
          if (item.is_string()) storedNames.insert(item.get<std::string>());
      relayDirty_ = true;
      saveDue = true;
    }
  }
  if (wiped_ || closed_) co_return;
  onDisk_ = std::move(storedNames);
  loaded_ = true;
  for (auto& [id, b] : books_)
    trim(id, b);
  if (saveDue) saveSoon();
  tell();
}

base::Task<void> Ledger::pause() {
  co_await base::boundTo(lifetime_);
  try {
    co_await load();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  if (!loaded_ || wiped_ || closed_) co_return;
  pausedAt_ = now();
  co_await flush();
}

base::Task<void> Ledger::shutdown() {
  co_await base::boundTo(lifetime_);
  co_await flush();
  closed_ = true;
  saveTimer_.cancel();
}

base::Task<void> Ledger::wipe() {
  wiped_ = true;
  saveTimer_.cancel();
  std::set<std::string> keys;
  for (const auto& id : books_.keys())
    keys.insert(kBookPrefix + id);
  for (const auto& id : onDisk_)
    keys.insert(kBookPrefix + id);
  for (const auto& id : dirty_)
    keys.insert(kBookPrefix + id);
  books_.clear();
  keptSince_.clear();
  sessions_.clear();
  relayRecords_.clear();
  dirty_.clear();
  auto job = inTurn([store = store_, keys] {
    return [](std::shared_ptr<FsStore> store, std::set<std::string> keys) -> base::Task<void> {
      for (const auto& key : keys) {
        co_await blankIfSet(store, key);
        co_await blankIfSet(store, key + kAsideSuffix);
      }
      co_await forget(store);
    }(store, keys);
  });
  tell();
  return job;
}

base::Task<void> Ledger::forget(std::shared_ptr<FsStore> store) {
  auto index = co_await store->read(kIndexKey);
  for (const auto& key : keptIn(index.value_or(""))) {
    co_await blankIfSet(store, key);
    co_await blankIfSet(store, key + kAsideSuffix);
  }
}

std::vector<std::string> Ledger::keptIn(const std::string& indexText) {
  std::vector<std::string> keys;
  if (auto index = objectOf(indexText)) {
    if (auto f = index->find("f"); f != index->end() && f->is_array())
      for (const auto& item : *f)
        if (item.is_string()) keys.push_back(kBookPrefix + item.get<std::string>());
  }
  keys.push_back(kIndexKey);
  keys.push_back(kRelayKey);
  return keys;
}

}  // namespace net
