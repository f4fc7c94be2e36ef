#include "app/doviridaz/friends/friend_requests.h"

#include "app/net/homes/home_record.h"
#include "app/net/homes/homes.h"
#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"
#include "base/failure.h"
#include "base/text.h"

namespace doviridaz {
namespace {

using net::goodRelayHost;
using net::NetCrypto;
using net::splitUsername;

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kResendForMs = 1'209'600'000;  // 14 days

}  // namespace

FriendRequests::FriendRequests(Buddies& buddies, std::shared_ptr<FriendRequestsPort> port, base::Clock& clock)
    : buddies_(buddies), port_(std::move(port)), clock_(&clock) {}

bool FriendRequests::keyMatches(const FoundAccount& found, std::string_view prefix) {
  const auto lower = base::asciiLower(prefix);
  if (lower.empty() || !found.id.starts_with(lower)) return false;
  auto key = base::fromBase64(found.key);
  return key && NetCrypto::idOf(*key) == found.id;
}

base::Task<Buddy> FriendRequests::askOwnerFor(base::Json request) {
  base::Json answer = co_await askOwner(std::move(request));
  auto person = answer.contains("buddy") ? Buddy::fromJson(base::OrderedJson::parse(answer["buddy"].dump()))
                                         : std::nullopt;
  if (!person) throw zelko::Failure("The phone's answer didn't say who this is. Try again.");
  co_return *person;
}

base::Task<base::Json> FriendRequests::askOwner(base::Json request) {
  base::Json what = base::Json::object();
  what["what"] = std::move(request);
  base::Json answer = co_await port_->owner(std::move(what));
  if (!answer.is_object()) answer = base::Json::object();
  if (auto list = answer.find("list"); list != answer.end() && list->is_array()) {
    const std::string text = list->dump();
    if (text != listText_) {
      listText_ = text;
      buddies_.takeAll(text);
    }
  }
  co_return answer;
}

base::Task<void> FriendRequests::refreshFromOwner() {
  if (!buddies_.remote()) co_return;
  base::Json request{{"op", "list"}};
  if (stamp_) request["have"] = *stamp_;
  const base::Json answer = co_await askOwner(std::move(request));
  auto stamp = answer.find("stamp");
  if (stamp != answer.end() && stamp->is_string()) {
    stamp_ = stamp->get<std::string>();
  } else {
    stamp_.reset();
  }
}

base::Task<FriendRequests::Found> FriendRequests::findOnRelay(std::string name, std::string host) {
  if (name.empty() || !goodRelayHost(host)) {
    throw zelko::Failure("That isn't a username on another relay. It looks like @sam@relay.example.org.");
  }
  net::Homes* homes = port_->homes();
  if (!homes) throw zelko::Failure("People on other relays can't be added from here.");
  std::optional<net::FoundOnRelay> found;
  try {
    found = co_await homes->whois(name, host, true);
  } catch (const net::HomeError& error) {
    throw zelko::Failure(error.what());
  }
  if (!found) throw zelko::Failure("Nobody has the username @" + name + " on " + host + ".");
  Found out;
  out.account = FoundAccount{found->id, found->key};
  out.username = name;
  if (!found->here && (!found->home || !homes->livesHere(*found->home))) {
    if (!found->talks) {
      throw zelko::Failure("@" + name + " is on " + host + ", which doesn't pass messages to other relays.");
    }
    if (!found->home) {
      throw zelko::Failure("@" + name + "@" + host +
                           " can't be reached from another relay yet. They need a newer version of Corvel.");
    }
    if (!homes->sameNetworkHost(host)) out.username = name + "@" + host;
  }
  if (found->home) out.home = found->home->toJson();
  co_return out;
}

base::Task<Buddy> FriendRequests::add(std::string handle, std::optional<std::string> keyPrefix) {
  if (buddies_.remote()) {
    base::Json request{{"op", "add"}, {"u", handle}};
    if (keyPrefix) request["kp"] = *keyPrefix;
    co_return co_await askOwnerFor(std::move(request));
  }
  auto [name, host] = splitUsername(handle);
  auto me = port_->me();
  if (!me || !me->username) throw zelko::Failure("Choose your own username first.");
  std::optional<FoundAccount> found;
  std::string username = name;
  std::optional<base::OrderedJson> home;
  net::Homes* homes = port_->homes();
  if (host && !(homes && homes->isHere(*host))) {
    Found there = co_await findOnRelay(name, *host);
    found = there.account;
    username = there.username;
    home = there.home;
  } else {
    found = co_await port_->whois(name);
    if (!found) throw zelko::Failure("Nobody has the username @" + name + ".");
  }
  if (keyPrefix && !keyMatches(*found, *keyPrefix)) {
    throw zelko::Failure(
        "The relay gave @" + name +
        " to a different key than the link names, so nothing was sent. Ask them for their link "
        "again, or check their username with them.");
  }
  if (found->id == me->id) throw zelko::Failure("That's you.");

  auto existing = buddies_.byId(found->id);
  if (existing && existing->state == "yes") co_return *existing;
  if (existing && existing->state == "invited") {
    Buddy::Changes checked;
    checked.username = username;
    checked.check = "ok";
    if (home) checked.home = home;
    const Buddy inviter = existing->copyWith(checked);
    co_return co_await accept(inviter);
  }
  Buddy person;
  person.username = username;
  person.id = found->id;
  person.key = found->key;
  person.state = "asked";
  person.at = clock_->epochMs();
  person.check = "ok";
  person.home = home;
  if (!person.home && existing && existing->home) person.home = existing->home;
  buddies_.put(person);
  buddies_.save();
  if (person.home && homes) homes->give(base::Json::parse(person.home->dump()));
  co_await sendAsk(person, me->key);
  co_return person;
}

base::Task<bool> FriendRequests::sendAsk(Buddy person, std::string ownKey) {
  base::OrderedJson body = base::OrderedJson::object();
  body["buddy"] = "ask";
  body["k"] = ownKey;
  const auto profile = port_->profile();
  for (const auto& [key, value] : profile.items())
    body[key] = value;
  co_return co_await port_->send(person.id, std::string("hello"), std::move(body), false);
}

base::Task<bool> FriendRequests::sendState(std::string id, std::string state) {
  base::OrderedJson body = base::OrderedJson::object();
  body["s"] = state;
  co_return co_await port_->send(std::move(id), std::string("buddy"), std::move(body), true);
}

base::Task<Buddy> FriendRequests::accept(Buddy person) {
  if (buddies_.remote()) {
    base::Json request{{"op", "accept"}, {"id", person.id}};
    co_return co_await askOwnerFor(std::move(request));
  }
  if (person.state == "invited" && person.check != "ok") {
    const auto check = co_await lookUpWhy(person.username, person.id);
    if (check.said != "ok") {
      auto current = buddies_.byId(person.id);
      if (!check.said.empty() && current && current->state == "invited" &&
          current->username == person.username && current->check != check.said) {
        Buddy::Changes said;
        said.check = check.said;
        buddies_.replace(current->copyWith(said));
        buddies_.save();
      }
      if (check.said == "other") {
        throw zelko::Failure(
            "The relay gives @" + person.username +
            " to someone else, so this request didn't come from them. It stays until you decline it.");
      }
      if (check.said == "nobody") {
        throw zelko::Failure("The relay doesn't know the username @" + person.username +
                             ", so this request can't be checked. It waits here.");
      }
      if (check.refused) throw zelko::Failure(busyWords(person.username, port_->lookupFreesBy()));
      throw zelko::Failure(
          "@" + person.username +
          " can't be checked with the relay server right now, so the request waits until it can be. "
          "Try again once you're connected.");
    }
    person.check = "ok";
  }
  Buddy accepted = person;
  accepted.state = "yes";
  buddies_.put(accepted);
  buddies_.save();
  // The full profile answer belongs to the profile exchange, which is not built yet; the bare "yes" is
  // what makes the friendship on the other side.
  co_await sendState(accepted.id, "yes");
  co_return accepted;
}

base::Task<void> FriendRequests::decline(Buddy person) {
  if (buddies_.remote()) {
    base::Json request{{"op", "decline"}, {"id", person.id}};
    co_await askOwner(std::move(request));
    co_return;
  }
  buddies_.drop(person.id);
  buddies_.save();
  co_await sendState(person.id, "no");
}

base::Task<void> FriendRequests::remove(Buddy person) {
  if (buddies_.remote()) {
    base::Json request{{"op", "remove"}, {"id", person.id}};
    co_await askOwner(std::move(request));
    co_return;
  }
  co_await sendState(person.id, "end");
  buddies_.drop(person.id);
  buddies_.markUnreached(person.id, false);
  buddies_.save();
}

base::Task<void> FriendRequests::block(std::string id, std::string username, std::string key) {
  if (buddies_.remote()) {
    base::Json request{{"op", "block"}, {"id", id}, {"u", username}, {"k", key}};
    co_await askOwner(std::move(request));
    co_return;
  }
  auto existing = buddies_.byId(id);
  if (existing && (existing->state == "yes" || existing->state == "asked")) co_await sendState(id, "end");
  if (existing && existing->state == "invited") co_await sendState(id, "no");
  Buddy blocked;
  blocked.id = id;
  blocked.state = "blocked";
  blocked.at = clock_->epochMs();
  blocked.username = existing ? existing->username : tidyBuddyHandle(username);
  blocked.key = existing ? existing->key : key;
  if (existing) {
    blocked.name = existing->name;
    blocked.picture = existing->picture;
  }
  buddies_.drop(id);
  buddies_.put(blocked);
  buddies_.markUnreached(id, false);
  buddies_.save();
}

base::Task<void> FriendRequests::unblock(Buddy person) {
  if (buddies_.remote()) {
    base::Json request{{"op", "unblock"}, {"id", person.id}};
    co_await askOwner(std::move(request));
    co_return;
  }
  // Lifting a block touches nothing but the record: the home the person had stays known.
  buddies_.drop(person.id, false);
  buddies_.save();
  co_return;
}

base::Task<BuddyLookup> FriendRequests::lookup(std::string handle) {
  if (buddies_.remote()) {
    base::Json request{{"op", "lookup"}, {"u", handle}};
    const base::Json answer = co_await askOwner(std::move(request));
    const std::string found = base::readString(answer, "found");
    if (found == "you") co_return BuddyLookup::you;
    if (found == "someone") co_return BuddyLookup::someone;
    if (found == "elsewhere") co_return BuddyLookup::elsewhere;
    co_return BuddyLookup::nobody;
  }
  auto [name, host] = splitUsername(handle);
  net::Homes* homes = port_->homes();
  if (host && !(homes && homes->isHere(*host))) {
    // Another relay is not asked here: the person may be found there once added.
    const bool reachable = homes && !name.empty() && goodRelayHost(*host) && net::dialableRelayHost(*host);
    co_return reachable ? BuddyLookup::elsewhere : BuddyLookup::nobody;
  }
  auto found = co_await port_->whois(name);
  if (!found) co_return BuddyLookup::nobody;
  auto me = port_->me();
  co_return me && found->id == me->id ? BuddyLookup::you : BuddyLookup::someone;
}

base::Task<FriendRequests::Check> FriendRequests::lookUpWhy(std::string username, std::string id) {
  Check check;
  try {
    auto [name, host] = splitUsername(username);
    net::Homes* homes = port_->homes();
    if (host && !(homes && homes->isHere(*host))) {
      // Without the home registry another relay cannot be asked, and the check says nothing.
      if (!homes) co_return check;
      const std::string there = *host;
      auto onRelay = co_await homes->whois(name, there, false);
      check.said = !onRelay ? "nobody" : onRelay->id == id ? "ok" : "other";
      co_return check;
    }
    auto found = co_await port_->whois(name);
    check.said = !found ? "nobody" : found->id == id ? "ok" : "other";
  } catch (const std::exception& failure) {
    check.said.clear();
    check.refused = std::string_view(failure.what()).find("Too many lookups") != std::string_view::npos;
    if (check.refused) port_->lookupRefused();
  }
  co_return check;
}

bool FriendRequests::mayLookUp(const std::string& key) {
  auto it = lookedUpAt_.find(key);
  if (it != lookedUpAt_.end() && clock_->epochMs() - it->second < kHourMs) return false;
  return port_->takeLookup();
}

base::Task<std::optional<std::string>> FriendRequests::lookUpOwn(Buddy person) {
  const auto key = person.id + ":" + person.username;
  if (!mayLookUp(key)) co_return std::nullopt;
  auto check = co_await lookUpWhy(person.username, person.id);
  if (!check.said.empty()) lookedUpAt_[key] = clock_->epochMs();
  co_return check.said;
}

base::Task<int> FriendRequests::checkRequests() {
  if (buddies_.remote()) co_return 0;
  std::vector<Buddy> waiting;
  for (const auto& b : buddies_.requests()) {
    if (b.check != "ok") waiting.push_back(b);
  }
  int count = 0;
  for (const auto& entry : waiting) {
    auto said = co_await lookUpOwn(entry);
    auto current = buddies_.byId(entry.id);
    if (!said || said->empty() || !current || current->state != "invited" ||
        current->username != entry.username || current->check == *said) {
      continue;
    }
    Buddy::Changes checked;
    checked.check = *said;
    buddies_.replace(current->copyWith(checked));
    ++count;
  }
  if (count > 0) buddies_.save();
  co_return count;
}

base::Task<int> FriendRequests::askAgain() {
  if (buddies_.remote()) co_return 0;
  std::vector<Buddy> pending;
  const auto now = clock_->epochMs();
  for (const auto& b : buddies_.asked()) {
    if (b.at > now - kResendForMs) pending.push_back(b);
  }
  if (pending.empty()) co_return 0;
  auto me = port_->me();
  if (!me) co_return 0;
  int sent = 0;
  for (const auto& entry : pending) {
    try {
      if (co_await sendAsk(entry, me->key)) ++sent;
    } catch (const std::exception&) {
      // One failing send does not hold back the others; the next round tries it again.
    }
  }
  co_return sent;
}

std::string FriendRequests::busyWords(std::string_view username, std::optional<std::int64_t> freesBy) const {
  std::int64_t minutes = 60;
  if (freesBy) {
    const auto left = *freesBy - clock_->epochMs();
    minutes = left <= 0 ? 0 : (left + 59'999) / 60'000;
  }
  const std::string when = minutes >= 60  ? "within the hour"
                           : minutes <= 1 ? "within a minute"
                                          : "within " + std::to_string(minutes) + " minutes";
  return "The relay answers only so many lookups an hour, and this account has used them up for now, so @" +
         std::string(username) + " can't be checked yet. One frees up " + when +
         ": try Accept again then. The request waits here.";
}

}  // namespace doviridaz
