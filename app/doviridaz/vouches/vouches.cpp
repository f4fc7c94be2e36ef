#include "app/doviridaz/vouches/vouches.h"

#include <algorithm>

namespace doviridaz {
namespace {

bool isInt(const base::Json& value) {
  return value.is_number_integer() &&
         !(value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX));
}

base::OrderedJson carriedList(const Vouches::ByVoucher& map) {
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& [by, vouch] : map)
    list.push_back(vouch.carried());
  return list;
}

std::vector<const Vouch*> newestFirst(std::vector<const Vouch*> list) {
  std::stable_sort(list.begin(), list.end(), [](const Vouch* a, const Vouch* b) { return a->at > b->at; });
  return list;
}

}  // namespace

Vouches::Vouches(Recall recall, Remember remember, base::Clock& clock)
    : recall_(std::move(recall)), remember_(std::move(remember)), clock_(clock) {}

void Vouches::load(const std::string& ownId, const std::optional<std::string>& key) {
  if (key) ownKey_ = key;
  if (ownId_ == ownId) return;
  ownId_ = ownId;
  given_.clear();
  held_.clear();
  carried_.clear();
  takenBackUntil_.clear();
  droppedAt_.clear();
  shownTo_.clear();
  dropFor_.clear();
  dropMarks_.clear();
  lastCarried_.reset();
  hidden_ = false;

  // Whatever reads before a fault is kept; the rest of a damaged text is left behind.
  auto stored = base::parseJson(recall_ ? recall_(keyOf(ownId)) : std::string());
  if (stored && stored->is_object()) {
    const auto& json = *stored;
    auto list = [&](const char* name) -> const base::Json* {
      auto it = json.find(name);
      return it != json.end() && it->is_array() ? &*it : nullptr;
    };
    auto object = [&](const char* name) -> const base::Json* {
      auto it = json.find(name);
      return it != json.end() && it->is_object() ? &*it : nullptr;
    };
    if (auto given = list("given"))
      for (const auto& entry : *given)
        if (auto vouch = Vouch::fromJson(entry)) given_[vouch->forId] = *vouch;
    if (auto held = list("held"))
      for (const auto& entry : *held)
        if (auto vouch = Vouch::fromJson(entry, ownId)) held_[vouch->by] = *vouch;
    if (auto carried = object("carried"))
      for (const auto& [name, value] : carried->items()) {
        if (!value.is_array()) continue;
        ByVoucher inner;
        for (const auto& entry : value)
          if (auto vouch = Vouch::fromJson(entry, name)) inner[vouch->by] = *vouch;
        carried_[name] = std::move(inner);
      }
    auto hide = json.find("hide");
    hidden_ = hide != json.end() && hide->is_boolean() && hide->get<bool>();
    if (auto dr = object("dr"))
      for (const auto& [name, value] : dr->items())
        if (isInt(value)) droppedAt_[name] = value.get<std::int64_t>();
    auto sets = [&](const char* name, std::map<std::string, std::set<std::string>>& into) {
      if (auto found = object(name))
        for (const auto& [id, value] : found->items()) {
          if (!value.is_array()) continue;
          std::set<std::string> ids;
          for (const auto& entry : value)
            if (entry.is_string()) ids.insert(entry.get<std::string>());
          into[id] = std::move(ids);
        }
    };
    sets("st", shownTo_);
    sets("dt", dropFor_);
    auto lc = json.find("lc");
    if (lc != json.end() && lc->is_string()) lastCarried_ = lc->get<std::string>();
    if (auto fl = object("fl"))
      for (const auto& [friendId, marks] : fl->items()) {
        if (!marks.is_object()) continue;
        std::map<std::string, std::int64_t> inner;
        for (const auto& [by, value] : marks.items())
          if (isInt(value)) inner[by] = value.get<std::int64_t>();
        dropMarks_[friendId] = std::move(inner);
      }
    if (auto cu = object("cu"))
      for (const auto& [by, value] : cu->items()) {
        auto heldFrom = held_.find(by);
        if (isInt(value) && heldFrom != held_.end() && !heldFrom->second.yes)
          takenBackUntil_[by] = value.get<std::int64_t>();
      }
  }
  if (prune()) {
    save();
    return;
  }
  notifyListeners();
}

void Vouches::save() {
  prune();
  if (ownId_ && remember_) {
    base::OrderedJson out = base::OrderedJson::object();
    base::OrderedJson given = base::OrderedJson::array();
    for (const auto& [id, vouch] : given_)
      given.push_back(vouch.toJson());
    out["given"] = std::move(given);
    out["held"] = carriedList(held_);
    base::OrderedJson carried = base::OrderedJson::object();
    for (const auto& [id, map] : carried_)
      carried[id] = carriedList(map);
    out["carried"] = std::move(carried);
    if (hidden_) out["hide"] = true;
    auto times = [&](const char* name, const std::map<std::string, std::int64_t>& map) {
      if (map.empty()) return;
      base::OrderedJson object = base::OrderedJson::object();
      for (const auto& [id, at] : map)
        object[id] = at;
      out[name] = std::move(object);
    };
    auto sets = [&](const char* name, const std::map<std::string, std::set<std::string>>& map) {
      if (map.empty()) return;
      base::OrderedJson object = base::OrderedJson::object();
      for (const auto& [id, ids] : map)
        object[id] = base::OrderedJson(std::vector<std::string>(ids.begin(), ids.end()));
      out[name] = std::move(object);
    };
    times("cu", takenBackUntil_);
    times("dr", droppedAt_);
    sets("st", shownTo_);
    sets("dt", dropFor_);
    if (lastCarried_) out["lc"] = *lastCarried_;
    if (!dropMarks_.empty()) {
      base::OrderedJson fl = base::OrderedJson::object();
      for (const auto& [friendId, marks] : dropMarks_) {
        base::OrderedJson inner = base::OrderedJson::object();
        for (const auto& [by, at] : marks)
          inner[by] = at;
        fl[friendId] = std::move(inner);
      }
      out["fl"] = std::move(fl);
    }
    remember_(keyOf(*ownId_), base::compact(out));
  }
  notifyListeners();
}

bool Vouches::prune() {
  const std::int64_t at = now();
  bool counted = false;
  auto dropRunOut = [&](auto& map) {
    bool lost = false;
    for (auto it = map.begin(); it != map.end();) {
      if (at >= it->second.until()) {
        it = map.erase(it);
        lost = true;
      } else {
        ++it;
      }
    }
    return lost;
  };
  const std::size_t dropsBefore = droppedAt_.size() + dropMarks_.size();
  counted |= dropRunOut(given_);
  counted |= dropRunOut(held_);
  for (auto it = carried_.begin(); it != carried_.end();) {
    counted |= dropRunOut(it->second);
    it = it->second.empty() ? carried_.erase(it) : std::next(it);
  }
  std::erase_if(takenBackUntil_, [&](const auto& entry) {
    auto heldFrom = held_.find(entry.first);
    return at >= entry.second || heldFrom == held_.end() || heldFrom->second.yes;
  });
  std::erase_if(droppedAt_, [&](const auto& entry) { return at >= entry.second + kKeepDropsMs; });
  std::erase_if(dropFor_, [&](const auto& entry) { return !droppedAt_.contains(entry.first); });
  std::erase_if(shownTo_, [&](const auto& entry) {
    auto heldFrom = held_.find(entry.first);
    return heldFrom == held_.end() || !heldFrom->second.yes;
  });
  for (auto it = dropMarks_.begin(); it != dropMarks_.end();) {
    std::erase_if(it->second, [&](const auto& mark) { return at >= mark.second + kKeepDropsMs; });
    it = it->second.empty() ? dropMarks_.erase(it) : std::next(it);
  }
  return counted || droppedAt_.size() + dropMarks_.size() != dropsBefore;
}

bool Vouches::newer(ByVoucher& map, const Vouch& vouch) {
  auto it = map.find(vouch.by);
  if (it != map.end() && it->second.at >= vouch.at) return false;
  map[vouch.by] = vouch;
  return true;
}

void Vouches::cap(ByVoucher& map) {
  for (bool yes : {true, false}) {
    std::vector<const Vouch*> kind;
    for (const auto& [by, vouch] : map)
      if (vouch.yes == yes) kind.push_back(&vouch);
    if (kind.size() <= kCapEach) continue;
    kind = newestFirst(std::move(kind));
    std::vector<std::string> drop;
    for (std::size_t i = kCapEach; i < kind.size(); ++i)
      drop.push_back(kind[i]->by);
    for (const auto& by : drop)
      map.erase(by);
  }
}

base::Task<Vouch> Vouches::make(std::string personId, std::string personKey, std::string ownId, bool yes,
                                Signer signer) {
  load(ownId);
  std::int64_t previous = 0;
  if (auto it = given_.find(personId); it != given_.end()) previous = std::max(previous, it->second.at);
  if (auto back = ownCarried(personId, personKey)) previous = std::max(previous, back->at);
  const std::int64_t current = now();
  Vouch vouch;
  vouch.by = ownId;
  vouch.forId = personId;
  vouch.yes = yes;
  vouch.at = previous < current ? current : previous + 1;
  base::Bytes message = Vouch::signedBytes(ownId, personId, personKey, yes, vouch.at);
  vouch.sig = co_await signer(std::move(message));
  // The store may have been loaded for another account while the signature was made.
  if (ownId_ == ownId) {
    given_[personId] = vouch;
    save();
  }
  co_return vouch;
}

std::vector<base::OrderedJson> Vouches::own() const {
  const std::int64_t at = now();
  std::vector<const Vouch*> good;
  for (const auto& [id, vouch] : given_)
    if (vouch.goodAt(at)) good.push_back(&vouch);
  good = newestFirst(std::move(good));
  std::vector<base::OrderedJson> out;
  for (std::size_t i = 0; i < good.size() && i < kMostOwn; ++i)
    out.push_back(good[i]->toJson());
  return out;
}

std::vector<base::OrderedJson> Vouches::carry() const {
  if (hidden_) return {};
  const std::int64_t at = now();
  std::vector<const Vouch*> out;
  for (const auto& [by, vouch] : held_) {
    if (!vouch.goodAt(at)) continue;
    auto until = takenBackUntil_.find(by);
    const std::int64_t carriedUntil = until == takenBackUntil_.end() ? 0 : until->second;
    if (vouch.yes || at < carriedUntil) out.push_back(&vouch);
  }
  std::vector<base::OrderedJson> list;
  for (const Vouch* vouch : newestFirst(std::move(out)))
    list.push_back(vouch->carried());
  return list;
}

void Vouches::carriedTo(const std::string& friendId) {
  const std::int64_t at = now();
  for (const auto& [by, vouch] : held_)
    if (vouch.yes && vouch.goodAt(at)) shownTo_[by].insert(friendId);
}

void Vouches::markCarried(const std::string& hash) {
  lastCarried_ = hash;
  save();
}

std::map<std::string, std::int64_t> Vouches::droppedFor(const std::string& friendId) const {
  std::map<std::string, std::int64_t> out;
  for (const auto& [by, at] : droppedAt_) {
    auto told = dropFor_.find(by);
    if (told != dropFor_.end() && told->second.contains(friendId)) out[by] = at;
  }
  return out;
}

bool Vouches::holdsYesFrom(const std::string& id) const {
  auto it = held_.find(id);
  return it != held_.end() && it->second.yes;
}

void Vouches::forget(const std::string& id) {
  takenBackUntil_.erase(id);
  if (holdsYesFrom(id)) {
    droppedAt_[id] = now();
    auto shown = shownTo_.find(id);
    dropFor_[id] = shown == shownTo_.end() ? std::set<std::string>{} : shown->second;
  }
  const bool had = held_.contains(id) || given_.contains(id) || carried_.contains(id);
  shownTo_.erase(id);
  held_.erase(id);
  given_.erase(id);
  carried_.erase(id);
  dropMarks_.erase(id);
  if (had) save();
}

std::optional<Vouch> Vouches::givenFor(const std::string& personId, const std::string& personKey,
                                       const std::optional<std::string>& ownKey) {
  if (ownKey) ownKey_ = ownKey;
  std::optional<Vouch> vouch;
  if (auto it = given_.find(personId); it != given_.end()) vouch = it->second;
  if (auto back = ownCarried(personId, personKey); back && (!vouch || vouch->at < back->at)) vouch = back;
  if (vouch && vouch->yes && vouch->goodAt(now())) return vouch;
  return std::nullopt;
}

std::optional<Vouch> Vouches::ownCarried(const std::string& personId, const std::string& personKey) const {
  if (!ownId_ || !ownKey_) return std::nullopt;
  auto map = carried_.find(personId);
  if (map == carried_.end()) return std::nullopt;
  auto vouch = map->second.find(*ownId_);
  if (vouch == map->second.end() || !vouch->second.checks(*ownKey_, personKey)) return std::nullopt;
  return vouch->second;
}

const Vouches::ByVoucher* Vouches::carriedBy(const std::string& friendId) const {
  auto it = carried_.find(friendId);
  return it == carried_.end() ? nullptr : &it->second;
}

void Vouches::setHidden(bool hide) {
  if (hidden_ == hide) return;
  hidden_ = hide;
  save();
}

std::int64_t Vouches::markFor(const std::string& friendId, const std::string& by) const {
  auto marks = dropMarks_.find(friendId);
  if (marks == dropMarks_.end()) return 0;
  auto mark = marks->second.find(by);
  return mark == marks->second.end() ? 0 : mark->second;
}

bool Vouches::inWindow(const Vouch& vouch, std::int64_t now) {
  return now < vouch.at + Vouch::kLifeMs && now + kDayMs >= vouch.at;
}

bool Vouches::vouchesFor(const std::string& personId, const std::string& personKey,
                         const std::string& candidateId, const std::string& candidateKey) const {
  const ByVoucher* source = nullptr;
  if (ownId_ && personId == *ownId_) {
    source = &held_;
  } else {
    source = carriedBy(personId);
  }
  if (!source || source->empty() || candidateId == personId) return false;
  auto it = source->find(candidateId);
  if (it == source->end()) return false;
  const Vouch& vouch = it->second;
  return vouch.yes && inWindow(vouch, now()) && vouch.at >= markFor(personId, vouch.by) &&
         vouch.checks(candidateKey, personKey);
}

bool Vouches::heard(const base::Json& value, const std::string& senderId, const std::string& senderKey,
                    const std::string& ownId, const std::string& ownKey) {
  load(ownId, ownKey);
  if (prune()) save();
  auto vouch = Vouch::fromJson(value);
  const std::int64_t at = now();
  if (!vouch || vouch->by != senderId || vouch->forId != ownId || !vouch->goodAt(at) ||
      !vouch->checks(senderKey, ownKey))
    return false;
  // A vouch from before the voucher stopped being a friend does not come back.
  if (auto dropped = droppedAt_.find(senderId); dropped != droppedAt_.end() && dropped->second > vouch->at)
    return false;
  std::optional<Vouch> replaced;
  if (auto it = held_.find(senderId); it != held_.end()) replaced = it->second;
  if (!newer(held_, *vouch)) return false;
  droppedAt_.erase(senderId);
  if (vouch->yes) {
    takenBackUntil_.erase(senderId);
  } else if (replaced && replaced->yes && replaced->goodAt(at)) {
    takenBackUntil_[senderId] = replaced->until();
  }
  cap(held_);
  save();
  return true;
}

void Vouches::tookCarried(const std::string& friendId, const base::Json& vo, const base::Json& vd,
                          const std::string& friendKey, bool hidden, const KeyOf& lookup) {
  if (!vo.is_array() || !ownId_) return;
  if (prune()) save();
  const std::int64_t at = now();

  bool raised = false;
  if (vd.is_object()) {
    auto& marks = dropMarks_[friendId];
    std::size_t seen = 0;
    for (const auto& [by, value] : vd.items()) {
      if (seen++ >= kMostRead) break;
      if (!isInt(value)) continue;
      const std::int64_t time = value.get<std::int64_t>();
      if (time > at + kDayMs || at - time >= Vouch::kLifeMs) continue;
      auto mark = marks.find(by);
      if (mark == marks.end() || mark->second < time) {
        marks[by] = time;
        raised = true;
      }
    }
    if (marks.empty()) dropMarks_.erase(friendId);
  }

  ByVoucher kept;
  std::size_t read = 0;
  for (const auto& entry : vo) {
    if (read++ >= kMostRead) break;
    auto vouch = Vouch::fromJson(entry, friendId);
    if (!vouch || vouch->by == friendId || !inWindow(*vouch, at) || vouch->at < markFor(friendId, vouch->by))
      continue;
    newer(kept, *vouch);
  }

  ByVoucher before;
  if (auto it = carried_.find(friendId); it != carried_.end()) before = it->second;
  ByVoucher copy = before;
  for (const auto& [by, vouch] : kept) {
    if (auto there = copy.find(by); there != copy.end() && there->second.at >= vouch.at) continue;
    auto key = lookup ? lookup(by) : std::nullopt;
    if (key && !vouch.checks(*key, friendKey)) continue;
    if (vouch.yes || key) {
      copy[by] = vouch;
    } else {
      // A take-back nobody here can check still says the earlier word should not be trusted.
      copy.erase(by);
    }
  }
  std::erase_if(copy, [&](const auto& entry) {
    return entry.second.yes && (hidden || entry.second.at < markFor(friendId, entry.first));
  });
  cap(copy);

  if (base::compact(carriedList(copy)) != base::compact(carriedList(before))) {
    carried_[friendId] = std::move(copy);
    save();
  } else if (raised) {
    save();
  }
}

bool Vouches::tookOwn(const base::Json& v, const KeyOf& lookup, const std::string& ownId,
                      const std::string& ownKey) {
  if (!v.is_array()) return false;
  load(ownId, ownKey);
  const std::int64_t at = now();
  bool kept = false;
  std::size_t read = 0;
  for (const auto& entry : v) {
    if (read++ >= kMostRead) break;
    auto vouch = Vouch::fromJson(entry);
    if (!vouch || vouch->by != ownId || vouch->forId == ownId || !inWindow(*vouch, at)) continue;
    if (auto there = given_.find(vouch->forId); there != given_.end() && there->second.at >= vouch->at)
      continue;
    auto key = lookup ? lookup(vouch->forId) : std::nullopt;
    if (!key || !vouch->checks(ownKey, *key)) continue;
    given_[vouch->forId] = *vouch;
    kept = true;
  }
  if (kept) save();
  return kept;
}

}  // namespace doviridaz
