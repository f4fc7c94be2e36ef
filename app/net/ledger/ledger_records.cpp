#include "app/net/ledger/ledger_records.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <set>

namespace net {
namespace {

constexpr std::size_t kListCap = 500;
constexpr std::size_t kUnopenedCap = 32;
constexpr std::int64_t kDayMs = 86'400'000;

bool isText(const base::OrderedJson& v) {
  return v.is_string();
}
bool isInt(const base::OrderedJson& v) {
  return v.is_number_integer();
}

// Reads the items of a list with `read`, keeping the first `cap` that read.
template <typename T, typename Read>
std::vector<T> readList(const base::OrderedJson& object, const char* key, std::size_t cap, Read read) {
  std::vector<T> out;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const auto& item : *it) {
    if (out.size() >= cap) break;
    if (auto value = read(item)) out.push_back(std::move(*value));
  }
  return out;
}

}  // namespace

base::OrderedJson LedgerSent::toJson() const {
  const int flags = (held ? 1 : 0) + (answered ? 2 : 0) + (matched ? 4 : 0);
  return base::OrderedJson::array({id, at, carrier, flags});
}

std::optional<LedgerSent> LedgerSent::fromJson(const base::OrderedJson& item) {
  if (!item.is_array() || item.size() < 4 || !isText(item[0]) || !isInt(item[1]) || !isText(item[2]) ||
      !isInt(item[3]))
    return std::nullopt;
  const auto flags = item[3].get<std::int64_t>();
  return LedgerSent{item[0].get<std::string>(), item[1].get<std::int64_t>(),
                    item[2].get<std::string>(), (flags & 1) != 0,
                    (flags & 2) != 0,           (flags & 4) != 0};
}

base::OrderedJson LedgerGot::toJson() const {
  return base::OrderedJson::array({id, at, carrier, matched ? 4 : 0});
}

std::optional<LedgerGot> LedgerGot::fromJson(const base::OrderedJson& item) {
  if (!item.is_array() || item.size() < 4 || !isText(item[0]) || !isInt(item[1]) || !isText(item[2]) ||
      !isInt(item[3]))
    return std::nullopt;
  return LedgerGot{item[0].get<std::string>(), item[1].get<std::int64_t>(), item[2].get<std::string>(),
                   (item[3].get<std::int64_t>() & 4) != 0};
}

base::OrderedJson LedgerMissing::toJson() const {
  return base::OrderedJson::array({id, at, kind, relay, came ? 1 : 0});
}

std::optional<LedgerMissing> LedgerMissing::fromJson(const base::OrderedJson& item) {
  if (!item.is_array() || item.size() < 3 || !isText(item[0]) || !isInt(item[1]) || !isText(item[2]))
    return std::nullopt;
  LedgerMissing m{item[0].get<std::string>(), item[1].get<std::int64_t>(), item[2].get<std::string>(), "",
                  false};
  if (item.size() > 3 && isText(item[3])) m.relay = item[3].get<std::string>();
  m.came = item.size() > 4 && isInt(item[4]) && item[4].get<std::int64_t>() == 1;
  return m;
}

std::string nameOf(LedgerWrongKind kind) {
  switch (kind) {
    case LedgerWrongKind::passed:
      return "passed";
    case LedgerWrongKind::kept:
      return "kept";
    case LedgerWrongKind::away:
      return "away";
    case LedgerWrongKind::gone:
      return "gone";
  }
  return "passed";
}

std::optional<LedgerWrongKind> wrongKindNamed(const std::string& name) {
  for (auto kind :
       {LedgerWrongKind::passed, LedgerWrongKind::kept, LedgerWrongKind::away, LedgerWrongKind::gone})
    if (nameOf(kind) == name) return kind;
  return std::nullopt;
}

base::OrderedJson LedgerWrong::toJson() const {
  return base::OrderedJson::array({nameOf(kind), at, friendId});
}

std::optional<LedgerWrong> LedgerWrong::fromJson(const base::OrderedJson& item) {
  if (!item.is_array() || item.size() < 3 || !isText(item[0]) || !isInt(item[1]) || !isText(item[2]))
    return std::nullopt;
  auto kind = wrongKindNamed(item[0].get<std::string>());
  if (!kind) return std::nullopt;
  return LedgerWrong{*kind, item[1].get<std::int64_t>(), item[2].get<std::string>()};
}

base::OrderedJson RelaySession::toJson() const {
  auto out = base::OrderedJson::array({relay, start, heard});
  if (since > 0) out.push_back(since);
  return out;
}

std::optional<RelaySession> RelaySession::fromJson(const base::OrderedJson& item) {
  if (!item.is_array() || item.size() < 3 || !isText(item[0]) || !isInt(item[1]) || !isInt(item[2]))
    return std::nullopt;
  RelaySession s{item[0].get<std::string>(), item[1].get<std::int64_t>(), item[2].get<std::int64_t>(), 0};
  if (item.size() > 3 && isInt(item[3])) s.since = item[3].get<std::int64_t>();
  return s;
}

std::int64_t RelayRecord::lastChecked() const {
  return checks.empty() ? 0 : checks.back().at;
}

int RelayRecord::devices() const {
  const std::int64_t last = lastChecked();
  std::set<std::string> seen;
  for (const auto& c : checks)
    if (last - c.at <= kDayMs) seen.insert(c.device);
  return static_cast<int>(seen.size());
}

std::int64_t RelayRecord::sum(std::int64_t now, std::size_t column) const {
  const std::string from = ledgerDayOf(now - 6 * kDayMs);
  std::int64_t total = 0;
  for (const auto& [day, row] : days)
    if (day >= from && row.size() > column) total += row[column];
  return total;
}

base::OrderedJson RelayRecord::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  auto c = base::OrderedJson::array();
  for (const auto& check : checks)
    c.push_back(base::OrderedJson::array({check.at, check.friendId, check.device}));
  auto d = base::OrderedJson::object();
  for (const auto& [day, row] : days)
    d[day] = row;
  auto w = base::OrderedJson::array();
  for (const auto& wrong : wrongs)
    w.push_back(wrong.toJson());
  out["c"] = std::move(c);
  out["d"] = std::move(d);
  out["w"] = std::move(w);
  return out;
}

RelayRecord RelayRecord::fromJson(const std::string& relay, const base::OrderedJson& object) {
  RelayRecord record(relay);
  if (!object.is_object()) return record;
  if (auto c = object.find("c"); c != object.end() && c->is_array())
    for (const auto& item : *c)
      if (item.is_array() && item.size() >= 3 && isInt(item[0]) && isText(item[1]) && isText(item[2]))
        record.checks.push_back(
            {item[0].get<std::int64_t>(), item[2].get<std::string>(), item[1].get<std::string>()});
  if (auto d = object.find("d"); d != object.end() && d->is_object())
    for (const auto& [day, row] : d->items()) {
      if (!row.is_array() || row.size() < 2 || !std::all_of(row.begin(), row.end(), isInt)) continue;
      record.days[day] = {row[0].get<std::int64_t>(), row[1].get<std::int64_t>(),
                          row.size() > 2 ? row[2].get<std::int64_t>() : 0};
    }
  record.wrongs = readList<LedgerWrong>(object, "w", SIZE_MAX, LedgerWrong::fromJson);
  return record;
}

base::OrderedJson LedgerBook::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  if (droppedUpTo > 0) out["x"] = droppedUpTo;
  auto list = [](const auto& entries) {
    auto a = base::OrderedJson::array();
    for (const auto& e : entries)
      a.push_back(e.toJson());
    return a;
  };
  out["s"] = list(sent);
  out["g"] = list(got);
  if (!missing.empty()) out["m"] = list(missing);
  if (!unopened.empty()) out["u"] = unopened;
  return out;
}

std::optional<LedgerBook> LedgerBook::fromJson(const base::OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  LedgerBook book;
  if (auto x = value.find("x"); x != value.end() && isInt(*x)) book.droppedUpTo = x->get<std::int64_t>();
  book.sent = readList<LedgerSent>(value, "s", kListCap, LedgerSent::fromJson);
  book.got = readList<LedgerGot>(value, "g", kListCap, LedgerGot::fromJson);
  book.missing = readList<LedgerMissing>(value, "m", kListCap, LedgerMissing::fromJson);
  book.unopened = readList<std::int64_t>(value, "u", kUnopenedCap, [](const base::OrderedJson& item) {
    return isInt(item) ? std::optional<std::int64_t>(item.get<std::int64_t>()) : std::nullopt;
  });
  return book;
}

std::string ledgerDayOf(std::int64_t ms) {
  std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", &utc);
  return text.data();
}

}  // namespace net
