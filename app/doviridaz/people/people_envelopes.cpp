#include "app/doviridaz/people/people_envelopes.h"

#include "app/doviridaz/people/friend_homes.h"
#include "app/doviridaz/people/profile_exchange.h"
#include "app/doviridaz/vouches/vouch_exchange.h"
#include "app/net/homes/homes.h"
#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"
#include "base/log.h"
#include "base/text.h"

namespace doviridaz {
namespace {

const std::string* textOf(const base::Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string textOr(const base::Json& body, const char* key) {
  const auto* text = textOf(body, key);
  return text ? *text : std::string();
}

}  // namespace

PeopleEnvelopes::PeopleEnvelopes(Buddies& buddies, FriendRequests& requests,
                                 std::shared_ptr<FriendRequestsPort> port)
    : buddies_(buddies), requests_(requests), port_(std::move(port)) {}

bool PeopleEnvelopes::goodUsername(std::string_view name) {
  if (name.size() < 3 || name.size() > 20 || name.find("..") != std::string_view::npos) return false;
  auto ok = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!ok(name[0])) return false;
  for (char c : name.substr(1))
    if (!ok(c) && c != '.' && c != '_') return false;
  return true;
}

std::optional<PeopleEnvelopes::Ask> PeopleEnvelopes::readAsk(const base::Json& body,
                                                             const std::string& from) {
  if (!body.is_object() || textOr(body, "buddy") != "ask") return std::nullopt;
  const auto* key = textOf(body, "k");
  const auto* username = textOf(body, "u");
  if (!key || !username) return std::nullopt;
  const std::string tidy = tidyBuddyHandle(*username);
  if (!goodUsername(tidy)) return std::nullopt;
  const auto raw = base::fromBase64(*key);
  if (!raw || raw->size() != 33 || net::NetCrypto::idOf(*raw) != from) return std::nullopt;
  return Ask{tidy, *key, textOr(body, "n"), textOr(body, "b")};
}

void PeopleEnvelopes::serve(ProfileExchange* profile, FriendHomes* homes, VouchExchange* vouches) {
  profile_ = profile;
  homes_ = homes;
  vouches_ = vouches;
}

void PeopleEnvelopes::attach(net::Net& net) {
  net.addReceiver([this, alive = std::weak_ptr<void>(lifetime_.token())](const net::Received& r) {
    if (alive.expired()) return;
    if (r.envelope.kind() == "moved") {
      heardMove(r.envelope);
      return;
    }
    if (!r.sealed) return;
    sealed(r.peer.id, r.envelope);
  });
  changes_ = net.changes().listen([this, &net](int) { follow(net); });
  follow(net);
  // Requests come to this account through its relay, friends or not: the link stays up for them.
  net.want("people", true).whenDone([] {});
}

void PeopleEnvelopes::follow(net::Net& net) {
  net::Switchboard* now = net.switchboard();
  if (now == followed_) return;
  strangers_.cancel();
  followed_ = now;
  if (!now) return;
  strangers_ = now->strangers().listen(
      [this](const net::StrangerGreeting& g) { greeting(g.from, g.envelope).whenDone([] {}); });
}

void PeopleEnvelopes::startChecks(base::Clock& clock) {
  if (checks_.isActive()) return;
  if (buddies_.remote()) {
    auto fetch = [this] { requests_.refreshFromOwner().whenDone([] {}); };
    fetch();
    checks_ = base::Timer::periodic(phoneEvery, fetch, clock);
    return;
  }
  firstCheck_ = base::Timer(
      startWait, [this] { check().whenDone([] {}); }, clock);
  checks_ = base::Timer::periodic(
      checkEvery, [this] { check().whenDone([] {}); }, clock);
}

base::Task<void> PeopleEnvelopes::check() {
  co_await base::boundTo(lifetime_);
  try {
    co_await requests_.askAgain();
    co_await requests_.checkRequests();
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& e) {
    base::log::warning("people", std::string("The people check did not finish: ") + e.what());
  }
}

base::Task<void> PeopleEnvelopes::greeting(std::string from, net::Envelope envelope) {
  co_await base::boundTo(lifetime_);
  if (envelope.kind() == "moved") {
    heardMove(envelope);
    co_return;
  }
  if (envelope.kind() != "hello") co_return;
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body) co_return;
  const auto ask = readAsk(*body, from);
  if (!ask) co_return;
  const auto existing = buddies_.byId(from);
  if (existing && existing->state == "blocked") co_return;
  const std::string standing = existing ? existing->state : std::string();
  if (standing == "yes") {
    // A friend who lost the friendship asks again: the answer restores it there.
    co_await answerFriend(*existing);
    co_return;
  }
  if (standing == "asked") {
    Buddy::Changes heard;
    heard.name = ask->name;
    heard.bio = ask->bio;
    const Buddy both = existing->copyWith(heard);
    co_await acceptAsked(both);
    co_return;
  }
  const bool again = existing && existing->state == "invited" && existing->username == ask->username;
  if (!again && sound) sound();
  Buddy person;
  person.username = ask->username;
  person.id = from;
  person.key = ask->key;
  person.name = ask->name;
  person.bio = ask->bio;
  person.state = "invited";
  person.at = envelope.at();
  if (existing && existing->home) person.home = existing->home;
  person.check = again ? existing->check : std::string();
  buddies_.drop(from, false);
  buddies_.put(person);
  buddies_.save();
  if (person.check != "ok") {
    // The relay's directory says whether the username really is theirs; the request waits meanwhile.
    try {
      co_await requests_.checkRequests();
    } catch (const std::exception& e) {
      base::log::warning("people", std::string("A request could not be checked: ") + e.what());
    }
  }
}

base::Task<void> PeopleEnvelopes::answerFriend(Buddy person) {
  try {
    base::OrderedJson body = port_->profile();
    body["s"] = "yes";
    co_await port_->send(person.id, std::string("buddy"), std::move(body), true);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

base::Task<void> PeopleEnvelopes::acceptAsked(Buddy person) {
  try {
    co_await requests_.accept(person);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

void PeopleEnvelopes::heardMove(const net::Envelope& envelope) {
  if (!homes_) return;
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) return;
  homes_->heardMove(*body);
}

void PeopleEnvelopes::sealed(const std::string& from, const net::Envelope& envelope) {
  const std::string& kind = envelope.kind();
  if (kind == "moved") {
    heardMove(envelope);
    return;
  }
  if (kind != "buddy" && kind != "home" && kind != "vouch" && kind != "vouch-mine" && kind != "profile-mine")
    return;
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) return;
  if (kind == "buddy") {
    heardBuddy(from, *body);
  } else if (kind == "home") {
    if (!homes_) return;
    const base::OrderedJson& whole = envelope.body();
    if (!whole.is_object()) return;
    base::OrderedJson rec = whole.contains("rec") ? whole["rec"] : base::OrderedJson();
    base::OrderedJson has = whole.contains("has") ? whole["has"] : base::OrderedJson(0);
    homes_->heardHome(from, std::move(rec), std::move(has)).whenDone([] {});
  } else if (kind == "vouch") {
    if (vouches_) vouches_->heardVouch(from, *body);
  } else if (kind == "vouch-mine") {
    if (vouches_) (void)vouches_->heardOwn(from, *body);
  } else if (profile_) {
    (void)profile_->heardOwnProfile(from, *body);
  }
}

void PeopleEnvelopes::heardBuddy(const std::string& from, const base::Json& body) {
  auto person = buddies_.byId(from);
  if (!person || person->state == "blocked") return;
  const std::string s = textOr(body, "s");
  Buddy::Changes heard;
  if (const auto* n = textOf(body, "n")) heard.name = *n;
  if (const auto* b = textOf(body, "b")) heard.bio = *b;
  // With the profile handler the whole heard profile is taken; without it the name and bio only.
  auto told = [&](const Buddy& who) {
    return profile_ ? ProfileExchange::heardInto(who, body) : who.copyWith(heard);
  };
  if (s == "yes") {
    const bool wasAsked = person->state == "asked";
    if (wasAsked && sound) sound();
    if (wasAsked || person->state == "yes") {
      Buddy::Changes standing;
      standing.state = "yes";
      const Buddy now = told(person->copyWith(standing));
      buddies_.replace(now);
      if (vouches_) vouches_->heardCarried(now, body);
    }
    if (wasAsked) {
      buddies_.markUnreached(from, false);
      if (homes_) homes_->tellHome(from).whenDone([] {});
    }
  } else if (s == "me") {
    if (person->state != "yes") return;
    const Buddy now = told(*person);
    buddies_.replace(now);
    if (vouches_) vouches_->heardCarried(now, body);
  } else if (s == "bn") {
    const auto* banner = textOf(body, "bp");
    if (person->state != "yes" || !banner) return;
    Buddy::Changes pic;
    pic.banner = ProfileExchange::goodBanner(*banner) ? *banner : std::string();
    buddies_.replace(person->copyWith(pic));
  } else if (s == "vo") {
    if (person->state == "yes" && vouches_) vouches_->heardCarried(*person, body);
    return;
  } else if (s == "no" || s == "end") {
    buddies_.drop(from);
    buddies_.markUnreached(from, false);
    if (port_->homes()) port_->homes()->forget(from);
    if (vouches_) vouches_->dropVouches(from);
  } else {
    return;
  }
  buddies_.save();
}

}  // namespace doviridaz
