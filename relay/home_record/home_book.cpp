#include "relay/home_record/home_book.h"

#include "relay/kept_log/kept_log.h"

namespace relay {

HomeBook::HomeBook(std::optional<std::filesystem::path> file, HubClock& clock, HubWorker& worker)
    : clock_(clock) {
  if (file) log_ = std::make_unique<KeptLog>(*file, clock, worker);
}

HomeBook::~HomeBook() = default;

base::Json HomeBook::lineOf(const std::string& account) const {
  const RelayHomeRecord* record = own_.find(account);
  base::Json line = base::Json::parse(record->toJson().dump());
  const auto since = since_.find(account);
  line["since"] = since == since_.end() ? clock_.now() : since->second;
  return line;
}

void HomeBook::dropOwn(const std::string& account) {
  // The caller may pass the key of the entry itself, which the first erase frees.
  const std::string key = account;
  own_.erase(key);
  since_.erase(key);
  if (log_) log_->remove(key);
  dirty_ = true;
}

bool HomeBook::keep(const RelayHomeRecord& record, bool own) {
  const std::int64_t now = clock_.now();
  if (!record.goodAt(now)) return false;
  const std::string& account = record.account();
  const RelayHomeRecord* held = own_.find(account);
  if (!held) held = other_.find(account);
  const bool newer = !held || !held->goodAt(now) || record.newerThan(*held);
  if (own) {
    const bool hadOwn = own_.contains(account);
    RelayHomeRecord kept = newer ? record : *held;
    own_.erase(account);
    other_.erase(account);
    own_.put(account, std::move(kept));
    if (!since_.count(account)) since_[account] = now;
    while (own_.size() > kMostOwn)
      dropOwn(own_.front().first);
    if (newer || !hadOwn) {
      if (log_) log_->set(account, lineOf(account));
      dirty_ = true;
    }
    return newer;
  }
  if (!own_.contains(account)) {
    RelayHomeRecord kept = newer ? record : *held;
    other_.put(account, std::move(kept));
    while (other_.size() > kMostOther)
      other_.popFront();
  } else if (newer) {
    *own_.find(account) = record;
    if (log_) log_->set(account, lineOf(account));
    dirty_ = true;
  }
  return newer;
}

std::optional<RelayHomeRecord> HomeBook::of(const std::string& account) {
  const std::int64_t now = clock_.now();
  if (const RelayHomeRecord* record = own_.find(account)) {
    if (record->goodAt(now)) return *record;
    dropOwn(account);
    return std::nullopt;
  }
  auto other = other_.take(account);
  if (!other || !other->goodAt(now)) return std::nullopt;
  other_.put(account, *other);
  return other;
}

bool HomeBook::holds(const std::string& account, std::uint32_t serial, base::ByteView signature) {
  const auto record = of(account);
  return record && record->serial() == serial &&
         std::equal(record->signature().begin(), record->signature().end(), signature.begin(),
                    signature.end());
}

std::optional<std::int64_t> HomeBook::ownSince(const std::string& account) const {
  if (!own_.contains(account)) return std::nullopt;
  const auto it = since_.find(account);
  return it == since_.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
}

void HomeBook::load() {
  if (!log_) return;
  const std::int64_t now = clock_.now();
  auto entries = log_->load([now](const base::Json& whole) {
    std::vector<std::pair<std::string, base::Json>> out;
    const auto list = whole.find("own");
    if (list == whole.end() || !list->is_array()) return out;
    for (const auto& item : *list) {
      if (!item.is_object() || !item.contains("a") || !item["a"].is_string()) continue;
      base::Json value = item;
      const bool earlier =
          item.contains("t") && item["t"].is_number_integer() && item["t"].get<std::int64_t>() < now;
      value["since"] = earlier ? item["t"].get<std::int64_t>() : now;
      out.emplace_back(item["a"].get<std::string>(), std::move(value));
    }
    return out;
  });
  while (entries.size() > kMostOwn)
    entries.popFront();
  for (const auto& [account, value] : entries) {
    if (!value.is_object()) continue;
    auto read = RelayHomeRecord::read(value, now, false);
    if (!read.record || read.record->account() != account) continue;
    own_.put(account, *read.record);
    since_[account] = value.contains("since") && value["since"].is_number_integer()
                          ? value["since"].get<std::int64_t>()
                          : now;
  }
  dirty_ = log_->dirty();
}

void HomeBook::save() {
  if (!log_ || !dirty_) return;
  dirty_ = false;
  log_->flush(own_.size(), [this] {
    KeptLog::Entries all;
    for (const auto& [account, record] : own_)
      all.put(account, lineOf(account));
    return all;
  });
}

void HomeBook::saveNow() {
  if (!log_) return;
  dirty_ = false;
  log_->flushNow(
      [this] {
        KeptLog::Entries all;
        for (const auto& [account, record] : own_)
          all.put(account, lineOf(account));
        return all;
      },
      own_.size());
}

}  // namespace relay
