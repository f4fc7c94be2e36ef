#include "app/net/account/move_ledger.h"

#include <algorithm>
#include <stdexcept>

#include "app/net/account/moves.h"

namespace net {

MoveTake MoveLedger::take(const base::Json& statement, const std::optional<std::string>& forOld) {
  const auto checked = MoveStatement::check(statement, clock_.epochMs(), forOld);
  return checked ? take(*checked, forOld) : MoveTake::refused;
}

MoveTake MoveLedger::take(const MoveStatement& m, const std::optional<std::string>& forOld) {
  if (forOld && *forOld != m.oldId) return MoveTake::refused;
  if (first_.contains(m.newId)) return MoveTake::refused;
  const auto accepted = first_.find(m.oldId);
  if (accepted == first_.end()) {
    first_.emplace(m.oldId, m);
    firstAt_[m.oldId] = clock_.epochMs();
    saved();
    return MoveTake::first;
  }
  if (accepted->second.newId == m.newId) return MoveTake::repeat;
  auto& competing = others_[m.oldId];
  for (const auto& c : competing)
    if (c.newId == m.newId) return MoveTake::contested;
  competing.push_back(m);
  othersAt_[m.oldId] = clock_.epochMs();
  saved();
  return MoveTake::contested;
}

void MoveLedger::serveCarriers() {
  Moves::install([this](const base::Json& move, const std::string& forOld) {
    return take(move, forOld) != MoveTake::refused;
  });
}

void MoveLedger::saved() {
  if (save) save(base::compact(toJson()));
  changed_.add(0);
}

std::optional<MoveStatement> MoveLedger::of(const std::string& id) const {
  const auto it = first_.find(id);
  return it == first_.end() ? std::nullopt : std::optional<MoveStatement>(it->second);
}

std::vector<MoveStatement> MoveLedger::claims(const std::string& id) const {
  std::vector<MoveStatement> out;
  if (const auto it = first_.find(id); it != first_.end()) out.push_back(it->second);
  if (const auto it = others_.find(id); it != others_.end())
    out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

bool MoveLedger::contested(const std::string& id) const {
  const auto it = others_.find(id);
  return it != others_.end() && !it->second.empty() && !chosen_.contains(id);
}

std::optional<std::string> MoveLedger::next(const std::string& id) const {
  const auto it = first_.find(id);
  if (it == first_.end() || contested(id)) return std::nullopt;
  if (const auto c = chosen_.find(id); c != chosen_.end()) return c->second;
  return it->second.newId;
}

std::optional<std::string> MoveLedger::current(const std::string& id) const {
  std::set<std::string> visited{id};
  std::string at = id;
  for (int steps = 0;; ++steps) {
    if (!first_.contains(at)) return at;
    const auto successor = next(at);
    if (!successor || visited.contains(*successor) || steps == 8) return std::nullopt;
    visited.insert(*successor);
    at = *successor;
  }
}

std::optional<std::string> MoveLedger::currentKey(const std::string& id) const {
  std::string at = id;
  std::optional<MoveStatement> claim;
  for (int steps = 0; steps < 9; ++steps) {
    const auto successor = next(at);
    if (!successor) break;
    std::optional<MoveStatement> found;
    for (const auto& c : claims(at))
      if (c.newId == *successor) {
        found = c;
        break;
      }
    if (!found) break;
    claim = found;
    at = *successor;
  }
  if (!claim || current(id) != at) return std::nullopt;
  return claim->newKeyHex();
}

std::set<std::string> MoveLedger::foldedInto(const std::string& id) const {
  std::set<std::string> out;
  for (const auto& [old, m] : first_)
    if (old != id && current(old) == id) out.insert(old);
  return out;
}

void MoveLedger::choose(const std::string& oldId, const std::string& newId) {
  for (const auto& c : claims(oldId))
    if (c.newId == newId) {
      chosen_[oldId] = newId;
      saved();
      return;
    }
  throw std::invalid_argument("no move from " + oldId + " to " + newId + " was heard");
}

base::OrderedJson MoveLedger::toJson() const {
  base::OrderedJson j;
  j["first"] = base::OrderedJson::array();
  for (const auto& [old, m] : first_) {
    const auto at = firstAt_.find(old);
    j["first"].push_back(base::OrderedJson{{"m", m.toJson()}, {"at", at == firstAt_.end() ? 0 : at->second}});
  }
  j["others"] = base::OrderedJson::array();
  for (const auto& [old, list] : others_) {
    const auto at = othersAt_.find(old);
    for (const auto& m : list)
      j["others"].push_back(
          base::OrderedJson{{"m", m.toJson()}, {"at", at == othersAt_.end() ? 0 : at->second}});
  }
  j["chosen"] = base::OrderedJson::object();
  for (const auto& [old, n] : chosen_)
    j["chosen"][old] = n;
  return j;
}

void MoveLedger::restore(const std::string& text) {
  first_.clear();
  firstAt_.clear();
  others_.clear();
  othersAt_.clear();
  chosen_.clear();
  const auto parsed = base::parseJson(text);
  if (!parsed || !parsed->is_object()) return;
  auto atOf = [](const base::Json& e) -> std::optional<std::int64_t> {
    const auto at = e.find("at");
    return at != e.end() && at->is_number_integer() ? std::optional<std::int64_t>(at->get<std::int64_t>())
                                                    : std::nullopt;
  };
  if (const auto f = parsed->find("first"); f != parsed->end() && f->is_array())
    for (const auto& e : *f) {
      if (!e.is_object() || !e.contains("m")) continue;
      const auto m = MoveStatement::check(e["m"], kYear9999);
      if (!m || first_.contains(m->oldId)) continue;
      first_.emplace(m->oldId, *m);
      firstAt_[m->oldId] = atOf(e).value_or(0);
    }
  if (const auto o = parsed->find("others"); o != parsed->end() && o->is_array())
    for (const auto& e : *o) {
      if (!e.is_object() || !e.contains("m")) continue;
      const auto m = MoveStatement::check(e["m"], kYear9999);
      if (!m) continue;
      const auto accepted = first_.find(m->oldId);
      if (accepted == first_.end() || accepted->second.newId == m->newId) continue;
      auto& list = others_[m->oldId];
      if (std::any_of(list.begin(), list.end(), [&](const MoveStatement& c) { return c.newId == m->newId; }))
        continue;
      list.push_back(*m);
      if (const auto at = atOf(e)) othersAt_[m->oldId] = *at;
    }
  if (const auto c = parsed->find("chosen"); c != parsed->end() && c->is_object())
    for (const auto& [old, n] : c->items()) {
      if (!n.is_string()) continue;
      for (const auto& claim : claims(old))
        if (claim.newId == n.get<std::string>()) {
          chosen_[old] = n.get<std::string>();
          break;
        }
    }
  changed_.add(0);
}

}  // namespace net
