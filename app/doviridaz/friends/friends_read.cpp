// Read marks kept in step between this account's own devices.
#include <algorithm>

#include "app/doviridaz/friends/friends.h"

namespace doviridaz {

using net::Envelope;

namespace {

constexpr const char* kReadOut = "read_out";

bool markKey(const std::string& key) {
  return key.starts_with("@") || key.starts_with("s:");
}

void raise(base::LinkedMap<std::string, std::int64_t>& marks, const std::string& key, std::int64_t at) {
  const std::int64_t* held = marks.find(key);
  if (!held || *held < at) marks.set(key, at);
}

}  // namespace

void Friends::noteRead(const std::string& key, std::int64_t at, bool passedOn) {
  if (at <= 0 || !markKey(key)) return;
  if (const std::int64_t* held = readOut_.find(key); held && *held >= at) return;
  readOut_.set(key, at);
  if (!passedOn) readKept_.insert(key);
  keepReadOut();
  if (started_)
    readTimer_ = base::Timer(
        readWait, [this] { sendRead().whenDone([] {}); }, clock_);
}

base::Task<void> Friends::sendRead() {
  co_await base::boundTo(lifetime_);
  readTimer_.cancel();
  if (readOut_.empty()) co_return;
  std::vector<std::pair<std::string, std::int64_t>> batch;
  bool kept = false;
  for (const auto& [key, at] : readOut_) {
    batch.emplace_back(key, at);
    kept = kept || readKept_.contains(key);
  }
  const std::set<std::string> keptKeys = readKept_;
  readOut_.clear();
  readKept_.clear();
  const bool sent = co_await sendMarks(batch, kept ? "kept" : "", true, true);
  if (!sent) {
    for (const auto& [key, at] : batch)
      raise(readOut_, key, at);
    for (const auto& key : keptKeys)
      if (readOut_.contains(key)) readKept_.insert(key);
  }
  if (started_) {
    keepReadOut();
    watchOut();
  }
}

base::Task<bool> Friends::sendMarks(std::vector<std::pair<std::string, std::int64_t>> marks, std::string mode,
                                    bool relay, bool watched) {
  co_await base::boundTo(lifetime_);
  try {
    for (std::size_t from = 0; from < marks.size(); from += maxMarks) {
      const std::size_t to = std::min(marks.size(), from + maxMarks);
      base::OrderedJson r = base::OrderedJson::object();
      std::vector<std::pair<std::string, std::int64_t>> batch(
          marks.begin() + static_cast<std::ptrdiff_t>(from), marks.begin() + static_cast<std::ptrdiff_t>(to));
      for (const auto& [key, at] : batch)
        r[key] = at;
      Envelope::Options o;
      o.body = base::OrderedJson{{"r", std::move(r)}};
      const Envelope envelope("mine-read", std::move(o));
      const net::Delivery delivery = co_await port_->sendMine(envelope, mode, false, relay);
      if (!delivery.via) co_return false;
      if (!delivery.acked && delivery.handed != net::Handed::held) {
        if (watched && started_ && readTries_ < readTriesMax) {
          ReadBatch record;
          record.at = clock_.epochMs();
          record.fresh = mode == "kept";
          record.marks = std::move(batch);
          readSent_.put(envelope.id(), std::move(record));
        }
      } else {
        readTries_ = 0;
      }
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    co_return false;
  }
  co_return true;
}

void Friends::keepReadOut() {
  if (!settings_) return;
  base::LinkedMap<std::string, std::int64_t> all = readOut_;
  for (const auto& [id, batch] : readSent_)
    for (const auto& [key, at] : batch.marks)
      raise(all, key, at);
  if (all.empty()) {
    settings_->keep(kReadOut, "");
    return;
  }
  base::OrderedJson out = base::OrderedJson::object();
  for (const auto& [key, at] : all)
    out[key] = at;
  settings_->keep(kReadOut, out.dump());
}

void Friends::loadReadOut() {
  auto parsed = base::parseOrderedJson(choice(kReadOut, ""));
  if (!parsed || !parsed->is_object()) return;
  std::size_t taken = 0;
  for (const auto& [key, value] : parsed->items()) {
    if (taken++ >= maxMarks) break;
    if (!value.is_number()) continue;
    raise(readOut_, key, static_cast<std::int64_t>(value.get<double>()));
    readKept_.insert(key);
  }
}

void Friends::readAgain(bool all) {
  if (readSent_.empty()) return;
  const int k = std::clamp(readTries_, 0, 10);
  const std::int64_t wait = std::min<std::int64_t>(300, std::max<std::int64_t>(20, 20LL << k)) * 1000;
  const std::int64_t now = clock_.epochMs();
  std::vector<std::string> due;
  for (const auto& [id, batch] : readSent_)
    if (all || now - batch.at >= wait) due.push_back(id);
  if (due.empty()) return;
  readTries_ += 1;
  for (const auto& id : due) {
    auto batch = readSent_.take(id);
    if (!batch) continue;
    for (const auto& [key, at] : batch->marks) {
      raise(readOut_, key, at);
      if (batch->fresh) readKept_.insert(key);
    }
  }
  sendRead().whenDone([] {});
}

bool Friends::readAcked(const std::string& id) {
  if (!readSent_.erase(id)) return false;
  readTries_ = 0;
  keepReadOut();
  return true;
}

base::Task<void> Friends::takeRead(Envelope envelope) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseOrderedJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) co_return;
  auto r = body->find("r");
  if (r == body->end() || !r->is_object()) co_return;
  std::vector<std::pair<std::string, std::int64_t>> marks;
  const std::int64_t now = clock_.epochMs();
  std::size_t walked = 0;
  for (const auto& [key, value] : r->items()) {
    if (walked++ >= maxMarks) break;
    if (!value.is_number()) continue;
    const double at = value.get<double>();
    if (!(at > 0) || at > static_cast<double>(now + marksAheadMs)) continue;
    marks.emplace_back(key, static_cast<std::int64_t>(at));
  }
  for (const auto& [key, at] : marks) {
    bool moved = false;
    try {
      if (key.starts_with("@")) {
        moved = co_await port_->keepReadMark(key, at);
      } else if (key.starts_with("s:") && spaceReadUpTo) {
        moved = co_await spaceReadUpTo(key.substr(2), at);
      }
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
      moved = false;
    }
    if (moved) noteRead(key, at, true);
    if (key.starts_with("@")) {
      auto& taken = readTaken_[key];
      taken = std::max(taken, at);
    }
  }
}

base::Task<std::vector<std::pair<std::string, std::int64_t>>> Friends::allMarks() {
  co_await base::boundTo(lifetime_);
  std::vector<std::pair<std::string, std::int64_t>> all;
  try {
    base::Task<std::optional<std::map<std::string, std::int64_t>>> asking = port_->readMarks();
    const auto here = co_await asking;
    if (here)
      for (const auto& [key, at] : *here)
        if (at > 0) all.emplace_back(key, at);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
  if (spaceReadMarks) {
    try {
      base::Task<std::map<std::string, std::int64_t>> asking = spaceReadMarks();
      const auto channels = co_await asking;
      for (const auto& [channel, at] : channels)
        if (at > 0) all.emplace_back("s:" + channel, at);
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
    }
  }
  std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
  if (all.size() > maxMarks) all.resize(maxMarks);
  co_return all;
}

}  // namespace doviridaz
