#include "app/doviridaz/vouches/vouch_exchange.h"

#include <algorithm>

#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

constexpr const char* kNotHere = "Vouching is done on the device your friends are on.";
constexpr const char* kOnlyFriends = "You can vouch only for a friend.";

bool isOne(const base::Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_number_integer() && it->get<std::int64_t>() == 1;
}

const base::Json& valueOr(const base::Json& body, const char* key) {
  static const base::Json none;
  if (!body.is_object()) return none;
  auto it = body.find(key);
  return it == body.end() ? none : *it;
}

}  // namespace

VouchExchange::VouchExchange(Buddies& buddies, std::shared_ptr<PeopleLink> link,
                             std::shared_ptr<Vouches> store, Signer signer, base::Clock& clock)
    : buddies_(buddies),
      link_(std::move(link)),
      store_(std::move(store)),
      signer_(std::move(signer)),
      clock_(clock) {}

void VouchExchange::start() {
  auto me = link_->me();
  if (!me) return;
  store_->load(me->id, me->key);
  carryIfOwed();
}

std::optional<std::string> VouchExchange::friendKey(const std::string& id) const {
  auto person = buddies_.byId(id);
  if (person && person->state == "yes") return person->key;
  return std::nullopt;
}

base::Task<void> VouchExchange::vouch(Buddy person, bool yes) {
  auto me = link_->me();
  if (link_->remote() || !me) throw zelko::Failure(kNotHere);
  auto known = buddies_.byId(person.id);
  if (!known || known->state != "yes") throw zelko::Failure(kOnlyFriends);
  Vouch made = co_await store_->make(known->id, known->key, me->id, yes, signer_);
  notifyListeners();
  co_await syncVouches(false, true);
  try {
    co_await link_->send(known->id, "vouch", made.toJson());
  } catch (const std::exception&) {
    // The friend gets the same word with the next carried profile; a vouch is never resent on its own.
  }
}

std::optional<std::int64_t> VouchExchange::vouchRunsOut(const Buddy& person) {
  auto me = link_->me();
  auto given =
      store_->givenFor(person.id, person.key, me ? std::optional<std::string>(me->key) : std::nullopt);
  if (!given) return std::nullopt;
  return given->until();
}

std::vector<Buddy> VouchExchange::vouchersOf(const std::optional<Buddy>& person) const {
  std::string id, key;
  if (person) {
    id = person->id;
    key = person->key;
  } else if (auto me = link_->me()) {
    id = me->id;
    key = me->key;
  }
  if (id.empty() || key.empty()) return {};
  auto found = store_->vouchersOf(
      id, key, buddies_.friends(), [](const Buddy& b) { return b.id; }, [](const Buddy& b) { return b.key; });
  return Buddies::onePerUsername(found);
}

base::Task<void> VouchExchange::hideVouches(bool hide) {
  store_->setHidden(hide);
  notifyListeners();
  carrySoon();
  co_return;
}

base::Task<void> VouchExchange::syncVouches(bool ask, bool keep) {
  auto me = link_->me();
  if (link_->remote() || !me) co_return;
  auto own = store_->own();
  if (own.empty() && !ask) co_return;
  base::OrderedJson body = base::OrderedJson::object();
  body["v"] = base::OrderedJson(own);
  if (ask) body["q"] = 1;
  if (ask && keep) body["k"] = 1;
  try {
    const bool taken = co_await link_->sendMine("vouch-mine", std::move(body), keep);
    if (ask && taken) askedOwn_ = true;
  } catch (const std::exception&) {
    // Own devices are asked again by the periodic check.
  }
}

base::OrderedJson VouchExchange::carryBody(const std::string& friendId) const {
  base::OrderedJson body = base::OrderedJson::object();
  body["vo"] = base::OrderedJson(store_->carry());
  if (store_->hidden()) body["vh"] = 1;
  auto dropped = store_->droppedFor(friendId);
  if (!dropped.empty()) body["vd"] = base::OrderedJson(dropped);
  return body;
}

std::string VouchExchange::carryHash() const {
  base::OrderedJson state = base::OrderedJson::object();
  state["vo"] = base::OrderedJson(store_->carry());
  state["vh"] = store_->hidden();
  base::OrderedJson dr = base::OrderedJson::object();
  for (const auto& [by, at] : store_->droppedAt())
    dr[by] = at;
  state["dr"] = std::move(dr);
  base::OrderedJson dt = base::OrderedJson::object();
  for (const auto& [by, ids] : store_->dropFor())
    dt[by] = base::OrderedJson(std::vector<std::string>(ids.begin(), ids.end()));
  state["dt"] = std::move(dt);
  return net::NetCrypto::hex(net::NetCrypto::sha256(base::bytesOf(base::compact(state))));
}

base::Task<void> VouchExchange::carryNow() {
  carryTimer_.cancel();
  const std::string hash = carryHash();
  if (store_->lastCarried() == hash) co_return;
  for (const Buddy& person : buddies_.friends()) {
    base::OrderedJson body = base::OrderedJson::object();
    body["s"] = "vo";
    body.update(carryBody(person.id));
    try {
      if (co_await link_->send(person.id, "buddy", std::move(body))) store_->carriedTo(person.id);
    } catch (const std::exception&) {
      // This friend gets the data with the next change or the next profile.
    }
  }
  store_->markCarried(hash);
}

void VouchExchange::carrySoon(std::optional<std::chrono::milliseconds> delay) {
  if (carryTimer_.isActive()) return;
  carryTimer_ = base::Timer(
      delay.value_or(kCarryWait), [this] { carryNow(); }, clock_);
}

bool VouchExchange::nothingToCarry() const {
  return store_->carry().empty() && !store_->hidden() && store_->droppedAt().empty();
}

void VouchExchange::carryIfOwed() {
  const std::string hash = carryHash();
  if (store_->lastCarried() == hash) return;
  if (!store_->lastCarried() && nothingToCarry()) {
    store_->markCarried(hash);
    return;
  }
  if (!buddies_.friends().empty()) carrySoon();
}

void VouchExchange::dropVouches(const std::string& id) {
  const bool had = store_->holdsYesFrom(id);
  store_->forget(id);
  if (had) carrySoon();
}

void VouchExchange::heardVouch(const std::string& senderId, const base::Json& body) {
  auto sender = buddies_.byId(senderId);
  auto me = link_->me();
  if (!sender || sender->state != "yes" || !me) return;
  if (!store_->heard(body, senderId, sender->key, me->id, me->key)) return;
  notifyListeners();
  const std::int64_t at = now();
  auto& times = heardAt_[senderId];
  std::erase_if(times, [&](std::int64_t t) { return at - t >= kHourMs; });
  const std::size_t earlier = times.size();
  const std::int64_t oldest = times.empty() ? at : *std::min_element(times.begin(), times.end());
  times.push_back(at);
  // A friend who sends many vouches within an hour does not make this account carry each of them.
  if (earlier >= 4) {
    carrySoon(std::chrono::milliseconds(kHourMs - (at - oldest)));
  } else {
    carrySoon();
  }
}

void VouchExchange::heardCarried(const Buddy& person, const base::Json& body) {
  if (!body.is_object() || !body.contains("vo")) return;
  auto me = link_->me();
  auto lookup = [this, me](const std::string& id) -> std::optional<std::string> {
    if (me && id == me->id) return me->key;
    return friendKey(id);
  };
  store_->tookCarried(person.id, body["vo"], valueOr(body, "vd"), person.key, isOne(body, "vh"), lookup);
  notifyListeners();
}

VouchExchange::OwnHeard VouchExchange::heardOwn(const std::string& from, const base::Json& body) {
  OwnHeard result;
  auto me = link_->me();
  if (link_->remote() || !me || from != me->id || !body.is_object()) return result;
  auto lookup = [this](const std::string& id) { return friendKey(id); };
  const base::Json& v = valueOr(body, "v");
  result.took = store_->tookOwn(v, lookup, me->id, me->key);
  if (result.took) notifyListeners();
  if (!isOne(body, "q")) return result;
  result.asked = true;
  std::map<std::string, std::int64_t> theirs;
  if (v.is_array()) {
    std::size_t read = 0;
    for (const auto& entry : v) {
      if (read++ >= Vouches::kMostRead) break;
      if (!entry.is_object()) continue;
      auto f = entry.find("f");
      auto t = entry.find("t");
      if (f == entry.end() || !f->is_string() || t == entry.end() || !t->is_number_integer()) continue;
      theirs[f->get<std::string>()] = t->get<std::int64_t>();
    }
  }
  bool newer = false;
  for (const auto& vouch : store_->own()) {
    auto known = theirs.find(vouch["f"].get<std::string>());
    if (vouch["t"].get<std::int64_t>() > (known == theirs.end() ? 0 : known->second)) newer = true;
  }
  const std::int64_t at = now();
  if (newer && (!syncAt_ || at - *syncAt_ >= kAnswerEveryMs)) {
    syncAt_ = at;
    syncVouches(false, isOne(body, "k"));
  }
  return result;
}

}  // namespace doviridaz
