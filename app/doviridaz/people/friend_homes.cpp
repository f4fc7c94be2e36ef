#include "app/doviridaz/people/friend_homes.h"

#include <algorithm>

#include "app/net/account/move_statement.h"
#include "app/net/sealing/net_crypto.h"

namespace doviridaz {
namespace {

std::vector<std::string> addressesOf(const Buddy& person) {
  std::vector<std::string> out;
  if (!person.home || !person.home->is_object()) return out;
  auto h = person.home->find("h");
  if (h == person.home->end() || !h->is_array()) return out;
  for (const auto& entry : *h)
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

bool hasAddressList(const Buddy& person) {
  if (!person.home || !person.home->is_object()) return false;
  auto h = person.home->find("h");
  return h != person.home->end() && h->is_array();
}

// A stored record checked only for its shape and signature: as of its own time.
std::optional<net::HomeRecord> checkAsOfItself(const base::Json& record, const std::optional<std::string>& id,
                                               const std::optional<std::string>& key) {
  if (!record.is_object()) return std::nullopt;
  auto t = record.find("t");
  if (t == record.end() || !t->is_number_integer()) return std::nullopt;
  return net::HomeRecord::check(record, id, key, t->get<std::int64_t>());
}

std::optional<std::int64_t> integer(const base::Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  return value.get<std::int64_t>();
}

}  // namespace

FriendHomes::FriendHomes(Buddies& buddies, std::shared_ptr<PeopleLink> link, Recall recall, Remember remember,
                         Hooks hooks, base::Clock& clock)
    : buddies_(buddies),
      link_(std::move(link)),
      recall_(std::move(recall)),
      remember_(std::move(remember)),
      hooks_(std::move(hooks)),
      clock_(clock) {}

std::int64_t FriendHomes::homeCount(const Buddy& person) {
  if (!person.home || !person.home->is_object()) return 0;
  auto n = person.home->find("n");
  if (n == person.home->end()) return 0;
  return integer(base::Json(*n)).value_or(0);
}

std::string FriendHomes::homeHost(const Buddy& person) {
  for (const auto& address : addressesOf(person)) {
    std::string host = net::hostOfHome(address);
    if (!host.empty()) return host;
  }
  return {};
}

bool FriendHomes::elsewhere(const Buddy& person) const {
  if (!registry_ || !hasAddressList(person)) return false;
  auto addresses = addressesOf(person);
  if (addresses.empty()) return false;
  return !registry_->namesHere(addresses);
}

bool FriendHomes::sameNetwork(const Buddy& person) const {
  if (!elsewhere(person)) return true;
  return registry_ && hasAddressList(person) && registry_->sameNetwork(addressesOf(person));
}

bool FriendHomes::relayTalks() const {
  return registry_ && registry_->relayTalks();
}

std::string FriendHomes::relayOf(const Buddy& person) const {
  return elsewhere(person) ? homeHost(person) : std::string();
}

void FriendHomes::setRegistry(HomeRegistry* registry) {
  registry_ = registry;
  homesChanged();
}

void FriendHomes::homesChanged() {
  if (!registry_) return;
  loadTold(registry_->signerId());
  registry_->setBeforeLeaving([this] { return tellBeforeLeaving(); });
  plainOnNetwork();
  if (registry_ == homesSeen_) {
    tellSoon();
    return;
  }
  homesSeen_ = registry_;
  const Buddies::List people = buddies_.people();
  for (const Buddy& person : *people)
    if ((person.state == "yes" || person.state == "asked") && person.home)
      registry_->give(base::Json(*person.home));
  tellSoon();
}

void FriendHomes::loadTold(const std::string& id) {
  if (toldFor_ == id) return;
  toldFor_ = id;
  told_.clear();
  sent_.clear();
  where_.clear();
  auto stored = base::parseJson(recall_ ? recall_("buddies_home_told2:" + id) : std::string());
  if (!stored || !stored->is_object()) return;
  auto numbers = [&](const char* name, std::map<std::string, std::int64_t>& into) {
    auto it = stored->find(name);
    if (it == stored->end() || !it->is_object()) return;
    for (const auto& [key, value] : it->items())
      if (auto n = integer(value)) into[key] = *n;
  };
  numbers("told", told_);
  numbers("sent", sent_);
  if (auto where = stored->find("where"); where != stored->end() && where->is_array())
    for (const auto& entry : *where)
      if (entry.is_string()) where_.push_back(entry.get<std::string>());
}

void FriendHomes::keepTold() {
  if (!toldFor_) return;
  auto known = [&](const auto& entry) { return buddies_.byId(entry.first).has_value(); };
  std::erase_if(told_, [&](const auto& entry) { return !known(entry); });
  std::erase_if(sent_, [&](const auto& entry) { return !known(entry); });
  base::OrderedJson out = base::OrderedJson::object();
  out["told"] = base::OrderedJson(told_);
  out["sent"] = base::OrderedJson(sent_);
  out["where"] = base::OrderedJson(where_);
  try {
    if (remember_) remember_("buddies_home_told2:" + *toldFor_, base::compact(out));
  } catch (const std::exception&) {
    // Told again later at worst: a friend told twice only hears the same record twice.
  }
}

void FriendHomes::tellSoon() {
  if (!registry_ || !toldFor_) return;
  auto own = registry_->own();
  if (!own) return;
  const auto& here = own->addresses();
  const bool changed = !where_.empty() && where_ != here;
  if (where_.empty()) {
    where_ = here;
    keepTold();
  }
  const auto serial = static_cast<std::int64_t>(own->serial());
  for (const Buddy& person : buddies_.friends()) {
    if (std::find(queue_.begin(), queue_.end(), person.id) != queue_.end()) continue;
    auto told = told_.find(person.id);
    auto sent = sent_.find(person.id);
    if ((told == told_.end() ? 0 : told->second) >= serial) continue;
    if (sent != sent_.end() && sent->second == serial) continue;
    if (changed || elsewhere(person)) queue_.push_back(person.id);
  }
  if (changed) {
    where_ = here;
    keepTold();
  }
  if (!queue_.empty() && !tellTimer_.isActive())
    tellTimer_ = base::Timer::periodic(
        kTellEvery, [this] { tellNext(); }, clock_);
}

base::Task<bool> FriendHomes::tellNext() {
  if (queue_.empty()) {
    tellTimer_.cancel();
    co_return false;
  }
  std::string id = queue_.front();
  queue_.erase(queue_.begin());
  if (queue_.empty()) tellTimer_.cancel();
  auto own = registry_ ? registry_->own() : std::nullopt;
  auto sent = sent_.find(id);
  if (!own || sent == sent_.end() || sent->second != static_cast<std::int64_t>(own->serial()))
    co_await tellHome(std::move(id));
  co_return true;
}

base::Task<void> FriendHomes::tellHome(std::string id) {
  auto own = registry_ ? registry_->own() : std::nullopt;
  auto person = buddies_.byId(id);
  if (!own || !person || person->state != "yes") co_return;
  base::OrderedJson body = base::OrderedJson::object();
  body["rec"] = own->toJson();
  body["has"] = homeCount(*person);
  bool sent = false;
  try {
    sent = co_await link_->send(id, "home", std::move(body), true);
  } catch (const std::exception&) {
    sent = false;
  }
  // Not recorded when not sent: a later queueing or the friend's own record brings it again.
  if (!sent) co_return;
  sent_[id] = own->serial();
  keepTold();
}

base::Task<void> FriendHomes::tellBeforeLeaving() {
  auto own = registry_ ? registry_->own() : std::nullopt;
  if (!own) co_return;
  const auto serial = static_cast<std::int64_t>(own->serial());
  std::vector<base::Task<void>> tells;
  for (const Buddy& person : buddies_.friends()) {
    auto sent = sent_.find(person.id);
    if (elsewhere(person) || (sent != sent_.end() && sent->second == serial)) continue;
    tells.push_back(tellHome(person.id));
  }
  for (auto& tell : tells)
    co_await tell;
}

void FriendHomes::plainOnNetwork() {
  if (!registry_ || !registry_->onOfficial()) return;
  bool changed = false;
  // Held here: each replacement puts a new list, and this one must outlive the loop.
  const Buddies::List people = buddies_.people();
  for (const Buddy& person : *people) {
    auto [name, host] = net::splitUsername(person.username);
    if (!host || !registry_->sameNetworkHost(*host)) continue;
    Buddy plain = person;
    plain.username = name;
    buddies_.replace(plain);
    changed = true;
  }
  if (changed) buddies_.save();
}

base::Task<void> FriendHomes::heardHome(std::string from, base::OrderedJson rec, base::OrderedJson has) {
  if (rec.is_object() && rec.contains("m")) heardMove(base::Json{{"m", base::Json(rec["m"])}});
  auto person = buddies_.byId(from);
  if (!person || person->state == "blocked") co_return;

  auto fresh = net::HomeRecord::check(base::Json(rec), from, person->key, now());
  auto old = person->home ? checkAsOfItself(base::Json(*person->home), from, person->key) : std::nullopt;
  if (fresh && (!old || fresh->newerThan(*old))) {
    Buddy updated = *person;
    updated.home = rec;
    const bool here = sameNetwork(updated);
    if (updated.username.find('@') != std::string::npos || !here) {
      std::string name = net::splitUsername(updated.username).first;
      const std::string host = homeHost(updated);
      if (!here && !host.empty()) name += "@" + host;
      updated.username = name;
      updated.check.clear();
    }
    buddies_.put(updated);
    if ((updated.state == "yes" || updated.state == "asked") && registry_) registry_->give(base::Json(rec));
    buddies_.save();
    person = updated;
  }

  auto heardHas = integer(base::Json(has));
  if (heardHas && toldFor_) {
    auto& told = told_[from];
    told = std::max(told, *heardHas);
    keepTold();
  }
  auto own = registry_ ? registry_->own() : std::nullopt;
  if (!own || person->state != "yes") co_return;
  if (heardHas && *heardHas >= static_cast<std::int64_t>(own->serial())) co_return;
  auto back = toldBack_.find(from);
  if (back != toldBack_.end() && now() - back->second < kAnswerEveryMs) co_return;
  toldBack_[from] = now();
  co_await tellHome(from);
}

std::optional<base::OrderedJson> FriendHomes::homeIn(const base::OrderedJson& body, const std::string& from,
                                                     const std::string& key,
                                                     const std::optional<Buddy>& existing) const {
  if (!body.is_object() || !body.contains("h")) return std::nullopt;
  const base::OrderedJson& h = body["h"];
  auto fresh = net::HomeRecord::check(base::Json(h), from, key, now());
  if (!fresh) return std::nullopt;
  if (existing && existing->home) {
    auto old = checkAsOfItself(base::Json(*existing->home), std::nullopt, std::nullopt);
    if (old && !fresh->newerThan(*old)) return std::nullopt;
  }
  return h;
}

std::optional<base::OrderedJson> FriendHomes::newerOf(const std::optional<base::OrderedJson>& a,
                                                      const std::optional<base::OrderedJson>& b) {
  auto ra = a ? checkAsOfItself(base::Json(*a), std::nullopt, std::nullopt) : std::nullopt;
  auto rb = b ? checkAsOfItself(base::Json(*b), std::nullopt, std::nullopt) : std::nullopt;
  if (!ra && !rb) return std::nullopt;
  if (!rb) return a;
  if (!ra) return b;
  return ra->newerThan(*rb) ? a : b;
}

void FriendHomes::setLedger(net::MoveLedger* ledger) {
  if (ledger == ledger_) return;
  movesSub_.cancel();
  ledger_ = ledger;
  if (ledger_) movesSub_ = ledger_->changed().listen([this](const int&) { foldMoves(); });
}

void FriendHomes::heardMove(const base::Json& body) {
  if (!ledger_ || !body.is_object() || !body.contains("m")) return;
  auto statement = net::MoveStatement::check(body["m"], now());
  if (!statement) return;
  const std::string& old = statement->oldId;
  bool known = link_->me() && link_->me()->id == old;
  const Buddies::List people = buddies_.people();
  for (const Buddy& person : *people) {
    if (person.id == old ||
        std::find(person.formerIds.begin(), person.formerIds.end(), old) != person.formerIds.end())
      known = true;
  }
  if (!known) return;
  ledger_->take(*statement);
}

base::Task<int> FriendHomes::foldMoves() {
  if (link_->remote() || !ledger_) co_return 0;
  int count = 0;
  const Buddies::List people = buddies_.people();
  for (const Buddy& person : *people) {
    std::vector<std::string> ids = person.formerIds;
    ids.push_back(person.id);
    std::vector<std::string> moved;
    for (const auto& id : ids)
      if (ledger_->retired(id)) moved.push_back(id);
    if (moved.empty()) continue;
    auto current = buddies_.byId(person.id);
    if (!current) continue;
    if (std::any_of(moved.begin(), moved.end(),
                    [&](const std::string& id) { return ledger_->contested(id); })) {
      if (current->state == "yes") {
        Buddy contested = *current;
        contested.state = "contested";
        buddies_.replace(contested);
        ++count;
      }
      continue;
    }
    auto newId = ledger_->current(moved.front());
    auto newKey = ledger_->currentKey(moved.front());
    if (!newId || !newKey) continue;
    if (*newId == person.id) {
      if (current->state == "contested") {
        Buddy settled = *current;
        settled.state = "yes";
        buddies_.replace(settled);
        ++count;
      }
      continue;
    }
    auto keyBytes = base::fromHex(*newKey);
    if (!keyBytes) continue;
    Buddy next;
    next.username = current->username;
    next.name = current->name;
    next.bio = current->bio;
    next.at = current->at;
    next.picture = current->picture;
    next.status = current->status;
    next.links = current->links;
    next.cosmetics = current->cosmetics;
    next.check = current->check;
    next.banner = current->banner;
    next.own = current->own;
    next.id = *newId;
    next.key = base::toBase64(*keyBytes);
    std::vector<std::string> former = current->formerIds;
    former.push_back(current->id);
    for (const auto& folded : ledger_->foldedInto(*newId))
      former.push_back(folded);
    for (const auto& id : former) {
      if (id == *newId || std::find(next.formerIds.begin(), next.formerIds.end(), id) != next.formerIds.end())
        continue;
      if (next.formerIds.size() == kMostFormerIds) break;
      next.formerIds.push_back(id);
    }
    if (buddies_.isBlocked(*newId)) {
      next.state = "blocked";
    } else if (current->state == "contested") {
      next.state = "yes";
    } else {
      next.state = current->state;
    }
    const std::string oldId = current->id;
    buddies_.drop(oldId, false);
    buddies_.drop(*newId, false);
    buddies_.put(next);
    if (hooks_.keepPicture) hooks_.keepPicture(next.id, next.picture);
    if (hooks_.dropVouches) hooks_.dropVouches(oldId);
    if (registry_) registry_->forget(oldId);
    if (hooks_.forgetDevices) hooks_.forgetDevices(oldId);
    if (hooks_.clearGame) hooks_.clearGame(oldId);
    buddies_.markUnreached(oldId, false);
    ++count;
  }
  if (count > 0) buddies_.save();
  co_return count;
}

std::optional<std::string> FriendHomes::contestedOld(const Buddy& person) const {
  if (!ledger_) return std::nullopt;
  std::vector<std::string> ids = person.formerIds;
  ids.push_back(person.id);
  for (const auto& id : ids)
    if (ledger_->contested(id)) return id;
  return std::nullopt;
}

std::vector<MoveClaim> FriendHomes::claimsFor(const Buddy& person) const {
  auto old = contestedOld(person);
  if (!old) return {};
  std::vector<MoveClaim> out;
  for (const auto& statement : ledger_->claims(*old))
    out.push_back(MoveClaim{statement.newId, base::toBase64(statement.newKey)});
  return out;
}

Buddy FriendHomes::claimant(const Buddy& person, const MoveClaim& claim) {
  Buddy copy = person;
  copy.id = claim.id;
  copy.key = claim.key;
  return copy;
}

base::Task<void> FriendHomes::chooseMove(Buddy person, std::string id) {
  auto old = contestedOld(person);
  if (!old) co_return;
  std::vector<MoveClaim> others;
  for (const auto& claim : claimsFor(person))
    if (claim.id != id) others.push_back(claim);
  // Throws before anything is folded or blocked when no claim names the id.
  ledger_->choose(*old, id);
  co_await foldMoves();
  if (!hooks_.block) co_return;
  for (const auto& claim : others)
    co_await hooks_.block(claim.id, person.username, claim.key);
}

base::Task<FriendHomes::Told> FriendHomes::tellMoved(base::OrderedJson statement,
                                                     std::shared_ptr<std::set<std::string>> told) {
  std::vector<std::string> candidates;
  const Buddies::List people = buddies_.people();
  for (const Buddy& person : *people)
    if (person.state == "yes" || person.state == "contested") candidates.push_back(person.id);
  for (const auto& id : candidates) {
    if (told->contains(id)) continue;
    base::OrderedJson body = base::OrderedJson::object();
    body["m"] = statement;
    try {
      if (co_await link_->send(id, "moved", std::move(body), false)) told->insert(id);
    } catch (const std::exception&) {
      // Counted as not told; the caller may try again with the same set.
    }
  }
  Told result;
  result.of = static_cast<int>(candidates.size());
  result.told = static_cast<int>(std::count_if(candidates.begin(), candidates.end(),
                                               [&](const std::string& id) { return told->contains(id); }));
  co_return result;
}

}  // namespace doviridaz
