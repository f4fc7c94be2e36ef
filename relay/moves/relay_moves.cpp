#include "relay/moves/relay_moves.h"

#include <algorithm>
#include <iostream>

#include "base/private_file.h"

namespace relay {
namespace {

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kRecent = 2'678'400'000;

std::optional<std::int64_t> intOf(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<std::string> textOf(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool exactlyTrue(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

const char* nameOf(MoveTake take) {
  switch (take) {
    case MoveTake::fresh:
      return "fresh";
    case MoveTake::repeat:
      return "repeat";
    case MoveTake::contested:
      return "contested";
    case MoveTake::taken:
      return "taken";
    case MoveTake::late:
      return "late";
    case MoveTake::bad:
      return "bad";
    case MoveTake::full:
      return "full";
  }
  return "bad";
}

std::vector<const RelayMoveStatement*> MoveEntry::claims() const {
  std::vector<const RelayMoveStatement*> out;
  auto releasedHas = [&](const std::string& id) {
    return std::find(released.begin(), released.end(), id) != released.end();
  };
  if (!releasedHas(move.newId())) out.push_back(&move);
  if (contest && !releasedHas(contest->newId())) out.push_back(&*contest);
  return out;
}

std::vector<std::string> MoveEntry::claimants() const {
  std::vector<std::string> out;
  for (const auto* claim : claims())
    out.push_back(claim->newId());
  return out;
}

bool MoveEntry::frozen() const {
  if (!contest && !wasnt) return false;
  return released.empty() || claimants().size() > 1;
}

base::OrderedJson MoveEntry::toJson(bool withHolder) const {
  base::OrderedJson json;
  json["move"] = move.json();
  json["listed"] = listed;
  json["at"] = at;
  if (contest) {
    json["contest"] = contest->json();
    json["contestListed"] = contestListed;
    if (contestAt) json["contestAt"] = *contestAt;
  }
  if (wasnt) json["wasnt"] = *wasnt;
  if (wasntAt) json["wasntAt"] = *wasntAt;
  if (!released.empty()) json["released"] = released;
  if (settled) json["settled"] = true;
  if (withHolder && holder) json["holder"] = *holder;
  return json;
}

RelayMoves::RelayMoves(std::optional<std::filesystem::path> folder, HubClock& clock, std::size_t most)
    : folder_(std::move(folder)), clock_(clock), most_(most) {}

void RelayMoves::tell(MoveEntry& entry, MoveChange change) {
  dirty_ = true;
  const auto listeners = listeners_;
  for (const auto& listener : listeners)
    listener(entry, change);
}

std::pair<MoveEntry*, MoveTake> RelayMoves::take(const base::Json& value) {
  MoveEntry* entry = nullptr;
  if (value.is_object()) {
    if (const auto o = textOf(value, "o")) {
      entry = entries_.find(*o);
      if (entry && (entry->move.sameAs(value) || (entry->contest && entry->contest->sameAs(value))))
        return {entry, MoveTake::repeat};
    }
  }
  const std::int64_t now = clock_.now();
  const auto statement = RelayMoveStatement::check(value, now);
  if (!statement) return {entry, MoveTake::bad};
  entry = entries_.find(statement->oldId());
  if (!entry) {
    if (entries_.size() >= most_) return {nullptr, MoveTake::full};
    MoveEntry fresh(*statement);
    fresh.at = now;
    auto& kept = entries_.put(statement->oldId(), std::move(fresh));
    tell(kept, MoveChange::taken);
    return {&kept, MoveTake::fresh};
  }
  if (statement->newId() == entry->move.newId() ||
      (entry->contest && statement->newId() == entry->contest->newId()))
    return {entry, MoveTake::repeat};
  if (entry->contest) return {entry, MoveTake::taken};
  if (now - entry->at >= kDay) return {entry, MoveTake::late};
  entry->contest = *statement;
  entry->contestListed = false;
  entry->contestAt = now;
  tell(*entry, MoveChange::contested);
  return {entry, MoveTake::contested};
}

bool RelayMoves::merge(const base::Json& entry) {
  if (!entry.is_object()) return false;
  bool took = false;
  for (const char* key : {"move", "contest"}) {
    const auto it = entry.find(key);
    if (it == entry.end()) continue;
    const auto outcome = take(*it).second;
    took = took || outcome == MoveTake::fresh || outcome == MoveTake::contested;
  }
  return took;
}

std::vector<MoveEntry*> RelayMoves::settle() {
  std::vector<MoveEntry*> settled;
  const std::int64_t now = clock_.now();
  for (const auto& id : entries_.keys()) {
    MoveEntry* entry = entries_.find(id);
    if (!entry || entry->settled || now - entry->at <= kDay - 1) continue;
    const auto claimants = entry->claimants();
    const bool plain = !entry->contest && !entry->wasnt;
    if (claimants.empty() || !(plain || (!entry->released.empty() && claimants.size() == 1))) continue;
    entry->settled = true;
    settled.push_back(entry);
    tell(*entry, MoveChange::settled);
  }
  return settled;
}

std::string RelayMoves::follow(const std::string& id) {
  std::string at = id;
  for (int step = 0; step < 8; ++step) {
    const MoveEntry* entry = entries_.find(at);
    if (!entry || entry->frozen()) break;
    const auto claimants = entry->claimants();
    if (claimants.size() != 1) break;
    at = claimants.front();
  }
  return at;
}

std::vector<MoveEntry*> RelayMoves::since() {
  std::vector<MoveEntry*> out;
  const std::int64_t from = clock_.now() - kRecent;
  for (auto& [id, entry] : entries_) {
    if (entry.at >= from || (entry.contestAt && *entry.contestAt >= from) ||
        (entry.wasntAt && *entry.wasntAt >= from))
      out.push_back(&entry);
  }
  return out;
}

std::optional<base::OrderedJson> RelayMoves::statementOf(const std::string& oldId) const {
  const MoveEntry* entry = entries_.find(oldId);
  if (!entry) return std::nullopt;
  return entry->move.json();
}

void RelayMoves::load() {
  if (!folder_) return;
  try {
    const auto bytes = base::readFileBytes(*folder_ / "moves.json");
    if (!bytes) return;
    const auto json = base::parseJson(base::textOf(*bytes));
    if (!json || !json->is_object()) throw std::runtime_error("not a JSON object");
    const auto moves = json->find("moves");
    if (moves == json->end() || !moves->is_object()) throw std::runtime_error("\"moves\" is not a map");
    for (const auto& item : moves->items()) {
      const auto& value = item.value();
      if (!value.is_object()) continue;
      const auto at = intOf(value, "at");
      const auto moveIt = value.find("move");
      if (!at || moveIt == value.end()) continue;
      auto move = RelayMoveStatement::read(*moveIt, clock_.now(), false);
      if (!move) continue;
      MoveEntry entry(*move);
      entry.at = *at;
      entry.listed = exactlyTrue(value, "listed");
      if (const auto contestIt = value.find("contest"); contestIt != value.end())
        entry.contest = RelayMoveStatement::read(*contestIt, clock_.now(), false);
      entry.contestListed = exactlyTrue(value, "contestListed");
      entry.contestAt = intOf(value, "contestAt");
      entry.wasnt = textOf(value, "wasnt");
      entry.wasntAt = intOf(value, "wasntAt");
      if (const auto released = value.find("released"); released != value.end() && released->is_array())
        for (const auto& id : *released)
          if (id.is_string()) entry.released.push_back(id.get<std::string>());
      entry.settled = exactlyTrue(value, "settled");
      entry.holder = textOf(value, "holder");
      entries_.put(move->oldId(), std::move(entry));
    }
  } catch (const std::exception& error) {
    std::cerr << "moves.json could not be read (" << error.what()
              << "): the moves in it are not known until it is put right.\n";
  }
}

void RelayMoves::save() {
  if (!folder_ || !dirty_) return;
  try {
    // Written entry by entry: an ordered JSON map looks each new key up along all earlier ones, which
    // grows with the square of a ledger that is never trimmed.
    std::string text = "{\"v\":1,\"moves\":{";
    bool first = true;
    for (const auto& [id, entry] : entries_) {
      if (!first) text += ',';
      first = false;
      text += base::compact(base::OrderedJson(id));
      text += ':';
      text += base::compact(entry.toJson());
    }
    text += "}}";
    base::ensurePrivateFolder(*folder_);
    base::writePrivateFile(*folder_ / "moves.json", text);
    dirty_ = false;
  } catch (const std::exception& error) {
    std::cerr << "moves.json could not be written: " << error.what() << "\n";
  }
}

}  // namespace relay
