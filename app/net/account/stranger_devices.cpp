#include "app/net/account/stranger_devices.h"

#include <algorithm>

namespace net {
namespace {

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kSixHours = 21'600'000;
constexpr std::int64_t kThirtyDays = 2'592'000'000;

bool isDeviceKey(const std::string& key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::int64_t intOf(const base::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

base::OrderedJson Stranger::toJson() const {
  base::OrderedJson j;
  j["f"] = firstHeard;
  j["l"] = lastHeard;
  j["m0"] = firstMade;
  j["m"] = lastMade;
  if (warnedAt > 0) j["w"] = warnedAt;
  if (isMine) j["y"] = 1;
  return j;
}

std::optional<Stranger> Stranger::fromJson(const std::string& key, const base::Json& json) {
  if (!json.is_object()) return std::nullopt;
  Stranger s;
  s.deviceKey = key;
  s.firstHeard = intOf(json, "f");
  if (s.firstHeard <= 0) return std::nullopt;
  s.lastHeard = intOf(json, "l");
  if (s.lastHeard < 1) s.lastHeard = s.firstHeard;
  s.firstMade = intOf(json, "m0");
  s.lastMade = intOf(json, "m");
  s.warnedAt = intOf(json, "w");
  s.isMine = intOf(json, "y") == 1;
  return s;
}

StrangerDevices::StrangerDevices(MeStore& store, base::Clock& clock) : store_(store), clock_(clock) {
  const auto parsed = base::parseJson(store_.choice("acct_strangers"));
  if (!parsed || !parsed->is_object()) return;
  for (const auto& [key, value] : parsed->items())
    if (isDeviceKey(key))
      if (auto s = Stranger::fromJson(key, value)) strangers_.push_back(*s);
}

Stranger* StrangerDevices::find(const std::string& key) {
  auto it = std::find_if(strangers_.begin(), strangers_.end(),
                         [&](const Stranger& s) { return s.deviceKey == key; });
  return it == strangers_.end() ? nullptr : &*it;
}

const Stranger* StrangerDevices::find(const std::string& key) const {
  return const_cast<StrangerDevices*>(this)->find(key);
}

void StrangerDevices::write() {
  if (strangers_.empty()) {
    store_.set("acct_strangers", "");
  } else {
    base::OrderedJson all = base::OrderedJson::object();
    for (const auto& s : strangers_)
      all[s.deviceKey] = s.toJson();
    store_.set("acct_strangers", base::compact(all));
  }
  changed_.add(0);
}

std::set<std::string> StrangerDevices::linkedNames() const {
  std::set<std::string> out;
  const auto parsed = base::parseJson(store_.choice("linked_hubs"));
  if (parsed && parsed->is_object())
    for (const auto& [key, value] : parsed->items())
      out.insert(key);
  return out;
}

std::vector<Stranger> StrangerDevices::judge(const Heard& heard, const std::vector<AccountDevice>& devices,
                                             const std::string& own) {
  const std::int64_t now = clock_.epochMs();
  std::set<std::string> known;
  std::size_t unidentified = 0;
  for (const auto& d : devices) {
    if (!d.hubId.empty()) known.insert(d.hubId);
    if (!d.isThis && d.hubId.empty()) ++unidentified;
  }
  const std::set<std::string> linked = linkedNames();
  bool changed = false;
  for (const auto& [key, made] : heard) {
    if (key == own || !isDeviceKey(key)) continue;
    if (known.contains(key) || linked.contains(key)) {
      const auto before = strangers_.size();
      std::erase_if(strangers_, [&key = key](const Stranger& s) { return s.deviceKey == key; });
      changed = changed || strangers_.size() != before;
      continue;
    }
    Stranger* s = find(key);
    if (!s) {
      strangers_.push_back(Stranger{key, now, now, made, made, 0, false});
      changed = true;
    } else if (made > s->lastMade || now - s->lastHeard > kHour) {
      s->lastMade = std::max(s->lastMade, made);
      s->lastHeard = now;
      changed = true;
    }
  }
  const std::size_t before = strangers_.size();
  std::erase_if(strangers_, [&](const Stranger& s) { return now - s.lastHeard >= kThirtyDays; });
  while (strangers_.size() > kMost) {
    // The first of the earliest heard goes.
    auto oldest =
        std::min_element(strangers_.begin(), strangers_.end(),
                         [](const Stranger& a, const Stranger& b) { return a.lastHeard < b.lastHeard; });
    strangers_.erase(oldest);
  }
  changed = changed || strangers_.size() != before;
  std::set<std::string> heardNow;
  for (const auto& [key, made] : heard)
    heardNow.insert(key);
  std::vector<Stranger*> candidates;
  for (auto& s : strangers_)
    if (!s.isMine && s.warnedAt == 0 && heardNow.contains(s.deviceKey) && s.lastMade > s.firstMade &&
        now - s.firstHeard >= kSixHours)
      candidates.push_back(&s);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Stranger* a, const Stranger* b) { return a->firstHeard < b->firstHeard; });
  std::vector<Stranger> warn;
  if (candidates.size() > unidentified)
    for (Stranger* s : candidates) {
      s->warnedAt = now;
      warn.push_back(*s);
    }
  if (!warn.empty() || changed) write();
  return warn;
}

bool StrangerDevices::wantsList(const Heard& heard, const std::string& own,
                                const std::set<std::string>& known) const {
  const std::set<std::string> linked = linkedNames();
  for (const auto& [key, made] : heard) {
    if (key == own || known.contains(key) || linked.contains(key)) continue;
    const Stranger* s = find(key);
    if (!s || (!s->isMine && s->warnedAt == 0)) return true;
  }
  return false;
}

std::vector<Stranger> StrangerDevices::warned() const {
  std::vector<Stranger> out;
  for (const auto& s : strangers_)
    if (s.warnedAt > 0 && !s.isMine) out.push_back(s);
  std::stable_sort(out.begin(), out.end(),
                   [](const Stranger& a, const Stranger& b) { return a.firstHeard < b.firstHeard; });
  return out;
}

void StrangerDevices::mine(const std::string& key) {
  Stranger* s = find(key);
  if (!s || s->isMine) return;
  s->isMine = true;
  write();
}

StrangerWatch::StrangerWatch(StrangerDevices& strangers, Suppliers suppliers, base::Clock& clock)
    : strangers_(strangers), suppliers_(std::move(suppliers)), clock_(clock) {}

void StrangerWatch::start() {
  if (!first_.isActive())
    first_ = base::Timer(
        std::chrono::seconds(120), [this] { check(); }, clock_);
  if (!every_.isActive())
    every_ = base::Timer::periodic(
        std::chrono::seconds(1800), [this] { check(); }, clock_);
}

base::Task<void> StrangerWatch::check() {
  if (busy_ || !suppliers_.heard) co_return;
  const auto heard = suppliers_.heard();
  if (!heard) co_return;
  busy_ = true;
  try {
    const std::string own = suppliers_.own ? suppliers_.own() : std::string();
    const std::int64_t now = clock_.epochMs();
    if (strangers_.wantsList(*heard, own, known_) && (!list_ || now - listAt_ >= kHour) &&
        suppliers_.devices) {
      std::vector<AccountDevice> list = co_await suppliers_.devices();
      known_.clear();
      for (const auto& d : list)
        if (!d.hubId.empty()) known_.insert(d.hubId);
      list_ = std::move(list);
      listAt_ = now;
    }
    if (list_)
      for (const auto& s : strangers_.judge(*heard, *list_, own))
        if (suppliers_.warn) suppliers_.warn(s);
  } catch (...) {
  }
  busy_ = false;
}

}  // namespace net
