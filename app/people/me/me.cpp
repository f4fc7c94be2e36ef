#include "app/people/me/me.h"

#include <algorithm>
#include <exception>

#include "app/people/me/handle.h"
#include "base/log.h"

namespace me {
namespace {

const std::set<std::string> kModes = {"online", "away", "busy", "invisible"};
constexpr std::size_t kWatchBatch = 400;

std::string textOr(const base::Json& object, const char* key, const std::string& fallback = {}) {
  if (object.is_object() && object.contains(key) && object[key].is_string())
    return object[key].get<std::string>();
  return fallback;
}

std::optional<std::string> textAt(const base::Json& object, const char* key) {
  if (object.is_object() && object.contains(key) && object[key].is_string())
    return object[key].get<std::string>();
  return std::nullopt;
}

bool isTrue(const base::Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_boolean() && object[key].get<bool>();
}

// Every text entry of a JSON object; none when the text is not one.
std::optional<std::map<std::string, std::string>> textMap(const std::string& text) {
  const auto json = base::parseJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto it = json->begin(); it != json->end(); ++it) {
    if (!it.value().is_string()) return std::nullopt;
    out[it.key()] = it.value().get<std::string>();
  }
  return out;
}

}  // namespace

Me& Me::instance() {
  static Me* one = new Me();
  return *one;
}

Me::Me(base::Clock& clock) : clock_(clock), lifetime_(std::make_unique<base::Lifetime>()) {}

Me::~Me() {
  // Frames still waiting are bound to this object's lifetime: finishing their waits lets them end.
  lifetime_.reset();
  auto pending = std::move(waiters_);
  for (auto& [key, waiter] : pending)
    if (!waiter.done.isCompleted()) waiter.done.completeError(MeError(kNoAnswer));
}

// Settings.

std::string Me::choice(const std::string& key, const std::string& fallback) const {
  return store_ ? store_->choice(key, fallback) : fallback;
}

void Me::set(const std::string& key, const std::string& value) {
  if (store_) store_->set(key, value);
}

void Me::record(const std::string& event, const base::Json& properties) {
  if (usage) usage(event, properties);
}

std::optional<std::string> Me::username() const {
  const std::string name = choice("me_username");
  if (name.empty()) return std::nullopt;
  return name;
}

std::string Me::shownName() const {
  std::string shown = displayName();
  if (shown.empty()) shown = username().value_or("");
  return bareName(shown);
}

std::string Me::presenceMode() const {
  const std::string mode = choice("me_presence");
  return kModes.contains(mode) ? mode : "online";
}

void Me::setPresenceMode(const std::string& mode) {
  if (!kModes.contains(mode)) return;
  set("me_presence", mode);
  if (net_.setMode) net_.setMode(mode);
  notify();
}

bool Me::inUse() const {
  return !links_.empty() || !watched_.empty() || listed_ || flag("me_used");
}

bool Me::reachable() const {
  return carrier_ && carrier_->state() == net::CarrierState::up;
}

// Start and the link.

void Me::start(MeStore& store, NetHooks net, CarrierOf carrierOf, Want want) {
  store_ = &store;
  net_ = std::move(net);
  if (net_.setMode) net_.setMode(presenceMode());
  carrierOf_ = std::move(carrierOf);
  want_ = std::move(want);
  read();
  if ((inUse() || awake_) && want_) want_(true);
  if (net_.changes) netWatch_ = net_.changes->listen([this](const int&) { attach(); });
  attach();
  notify();
}

void Me::stop() {
  if (!store_) return;
  netWatch_.cancel();
  replies_.cancel();
  stateWatch_.cancel();
  carrier_ = nullptr;
  carrierOf_ = nullptr;
  want_ = nullptr;
  net_ = NetHooks{};
  ready_ = false;
  lifetime_->renew();
  auto pending = std::move(waiters_);
  waiters_.clear();
  for (auto& [key, waiter] : pending)
    if (!waiter.done.isCompleted()) waiter.done.completeError(MeError(kNoAnswer));
  store_ = nullptr;
  notify();
}

void Me::attach() {
  DirectoryLink* next = carrierOf_ ? carrierOf_() : nullptr;
  if (next == carrier_) return;
  replies_.cancel();
  stateWatch_.cancel();
  carrier_ = next;
  ready_ = false;
  if (!carrier_) return;
  replies_ = carrier_->replies().listen([this](const base::Json& reply) { _heard(reply); });
  stateWatch_ = carrier_->stateChanges().listen([this](const net::CarrierState&) { onState(); });
  onState();
}

void Me::onState() {
  if (!carrier_) return;
  if (carrier_->state() == net::CarrierState::up) {
    if (inUse() || awake_) hello();
  } else if (ready_) {
    ready_ = false;
    notify();
  }
}

void Me::hello() {
  if (!carrier_) return;
  base::Json request{{"dir", "hello"}};
  if (const auto name = username()) request["name"] = *name;
  carrier_->say(request);
}

void Me::wake() {
  awake_ = true;
  if (want_) want_(true);
  if (!ready_ && carrier_) hello();
}

bool Me::sayNow(const base::Json& request) {
  return carrier_ && carrier_->say(request);
}

// Asking.

base::Task<base::Json> Me::_ask(base::Json request, std::string kind, std::optional<std::string> key,
                                base::Millis wait) {
  co_await base::boundTo(*lifetime_);
  if (viaPhone_) {
    const PhoneMe phone = viaPhone_;
    base::Task<base::Json> answer = phone(request);
    base::Json reply = co_await answer;
    co_return reply;
  }
  if (!carrier_ || !carrier_->say(request)) throw MeError(kUnreachable);
  setFlag("me_used", true);
  const std::string correlation = key ? *key : kind + ":" + textOr(request, "p");
  base::Task<base::Json> waiting = awaitReply(correlation, wait, kNoAnswer);
  base::Json reply = co_await waiting;
  co_return reply;
}

base::Task<base::Json> Me::awaitReply(std::string key, base::Millis wait, std::string late) {
  co_await base::boundTo(*lifetime_);
  // A newer request under the same key takes the place of the older one, whose caller runs out of time.
  waiters_.erase(key);
  Waiter waiter;
  waiter.id = nextWaiter_++;
  const std::uint64_t own = waiter.id;
  base::Task<base::Json> pending = waiter.done.task();
  waiters_.emplace(key, std::move(waiter));
  bool timedOut = false;
  base::Json reply;
  try {
    base::Task<base::Json> limited = base::timeout(pending, wait, clock_);
    reply = co_await limited;
  } catch (const base::TimeoutError&) {
    timedOut = true;
  }
  if (!timedOut) co_return reply;
  const auto it = waiters_.find(key);
  if (it != waiters_.end() && it->second.id == own) waiters_.erase(it);
  throw MeError(late);
}

void Me::complete(const std::string& key, const base::Json& reply) {
  const auto it = waiters_.find(key);
  if (it == waiters_.end()) return;
  base::Completer<base::Json> done = it->second.done;
  waiters_.erase(it);
  if (!done.isCompleted()) done.complete(reply);
}

void Me::failWaiter(const std::string& key, const std::string& message) {
  const auto it = waiters_.find(key);
  if (it == waiters_.end()) return;
  base::Completer<base::Json> done = it->second.done;
  waiters_.erase(it);
  if (!done.isCompleted()) done.completeError(MeError(message));
}

void Me::heardErr(const base::Json& reply) {
  const std::string about = textOr(reply, "about");
  if (about == "whois" && reply.contains("at")) return;
  const std::string message = textOr(reply, "err", "That did not work.");
  const std::string p = textOr(reply, "p");
  failWaiter(about + ":" + p, message);
  if (about == "check" || about == "code") failWaiter("linked:" + p, message);
  // The shown badge waits for the balance's reply; a refusal of it would otherwise read as silence.
  if (about == "showcase") failWaiter("tirls:", message);
  if (about == "whois") {
    std::vector<std::string> keys;
    for (const auto& [key, waiter] : waiters_)
      if (key.rfind("whois:", 0) == 0) keys.push_back(key);
    for (const auto& key : keys)
      failWaiter(key, message);
  }
}

void Me::_heard(const base::Json& reply) {
  if (!reply.is_object()) return;
  const std::string dir = textOr(reply, "dir");
  const std::string p = textOr(reply, "p");
  static const std::set<std::string> admins = {"admin",     "admin-users", "admin-give", "admin-badge",
                                               "admin-log", "admin-own",   "admin-pack"};
  static const std::set<std::string> byP = {"link",      "proof",     "text",   "follows",  "unlinked",
                                            "forgotten", "claim",     "badges", "released", "kept",
                                            "curl-keep", "curl-kept", "name"};
  if (dir == "hello") {
    heardHello(reply);
  } else if (dir == "tirls") {
    heardTirls(reply);
  } else if (dir == "tirls-gifts") {
    heardTirlsGifts(reply);
  } else if (dir == "shop-buy") {
    complete("shop-buy:", reply);
  } else if (dir == "referral") {
    complete("referral:", reply);
  } else if (admins.contains(dir)) {
    complete(dir + ":", reply);
  } else if (dir == "whois") {
    const auto name = textAt(reply, "name");
    if (name && !reply.contains("at")) complete("whois:" + *name, reply);
  } else if (byP.contains(dir)) {
    complete(dir + ":" + p, reply);
  } else if (dir == "linked") {
    heardLinked(reply);
  } else if (dir == "listed") {
    listed_ = isTrue(reply, "on");
    write();
  } else if (dir == "joined") {
    heardJoined(reply);
  } else if (dir == "err") {
    heardErr(reply);
  }
  notify();
}

void Me::heardHello(const base::Json& reply) {
  ways_.clear();
  if (reply.contains("ways") && reply["ways"].is_object())
    for (auto it = reply["ways"].begin(); it != reply["ways"].end(); ++it)
      if (it.value().is_string()) ways_[it.key()] = it.value().get<std::string>();
  ready_ = true;
  _takeTirls(reply);
  for (const auto& hook : afterHello) {
    try {
      if (hook) hook();
    } catch (const std::exception& e) {
      base::log::warning("me", std::string("after the greeting: ") + e.what());
    }
  }

  std::map<std::string, std::string> confirmed;
  if (reply.contains("links") && reply["links"].is_array())
    for (const auto& item : reply["links"]) {
      const auto network = textAt(item, "p");
      if (network) confirmed[*network] = textOr(item, "k");
    }
  std::erase_if(links_, [&](const auto& entry) {
    const auto it = confirmed.find(entry.first);
    return it == confirmed.end() || it->second != handleKey(entry.first, entry.second);
  });

  const std::string dropped = choice("me_dropped");
  if (!dropped.empty()) {
    std::size_t from = 0;
    while (from <= dropped.size()) {
      const std::size_t comma = std::min(dropped.find(',', from), dropped.size());
      const std::string id = dropped.substr(from, comma - from);
      if (!id.empty()) sayNow(base::Json{{"dir", "unlink"}, {"p", id}});
      from = comma + 1;
    }
    set("me_dropped", "");
  }
  if (isTrue(reply, "listed") != listed_) sayNow(base::Json{{"dir", "listed"}, {"on", listed_}});
  sayWatchList();
  write();
  const std::string address = carrier_ ? carrier_->relayAddress() : std::string();
  base::Task<void> greeted = relayGreeted(address);
  (void)greeted;
}

void Me::sayWatchList() {
  base::Json keys = base::Json::array();
  for (const auto& w : watched_) {
    keys.push_back(handleKey(w.network, w.handle));
    if (keys.size() == kWatchBatch) {
      sayNow(base::Json{{"dir", "watch"}, {"add", keys}});
      keys = base::Json::array();
    }
  }
  if (!keys.empty()) sayNow(base::Json{{"dir", "watch"}, {"add", keys}});
}

void Me::heardLinked(const base::Json& reply) {
  const auto network = textAt(reply, "p");
  const auto handle = textAt(reply, "handle");
  if (network && handle) {
    const bool had = links_.contains(*network);
    links_[*network] = *handle;
    setFlag("me_used", true);
    write();
    if (!had && !listed_ && !flag("me_listed_chosen")) list(true);
  }
  complete("linked:" + textOr(reply, "p"), reply);
}

// Listing, forgetting, the administrator.

void Me::setListed(bool on) {
  if (!viaPhone_) {
    setFlag("me_listed_chosen", true);
    list(on);
    return;
  }
  const bool before = listed_;
  listed_ = on;
  notify();
  base::Task<void> asking = listViaPhone(on, before);
  (void)asking;
}

base::Task<void> Me::listViaPhone(bool on, bool before) {
  co_await base::boundTo(*lifetime_);
  const PhoneMe phone = viaPhone_;
  try {
    base::Json request{{"dir", "listed"}, {"on", on}};
    base::Task<base::Json> asking = phone(request);
    const base::Json answer = co_await asking;
    listed_ = answer.is_object() && answer.contains("on") && answer["on"].is_boolean()
                  ? answer["on"].get<bool>()
                  : on;
    problem_.reset();
  } catch (const std::exception& e) {
    listed_ = before;
    problem_ = wordsOf(e);
  }
  notify();
}

void Me::list(bool on) {
  listed_ = on;
  setFlag("me_used", true);
  write();
  if (carrier_) carrier_->say(base::Json{{"dir", "listed"}, {"on", on}});
}

base::Task<void> Me::forgetEverything() {
  co_await base::boundTo(*lifetime_);
  std::exception_ptr failure;
  try {
    base::Json request{{"dir", "forget"}};
    base::Task<base::Json> asking = _ask(request, "forgotten", std::nullopt, base::Millis(8'000));
    co_await asking;
  } catch (...) {
    failure = std::current_exception();
  }
  links_.clear();
  watched_.clear();
  joined_.clear();
  listed_ = false;
  setFlag("me_used", false);
  write();
  if (failure) std::rethrow_exception(failure);
}

base::Task<base::Json> Me::admin(base::Json request) {
  const std::string dir = textOr(request, "dir");
  const std::string kind = dir == "admin-login" ? std::string("admin") : dir;
  return _ask(std::move(request), kind, std::nullopt, base::Millis(20'000));
}

// Following the phone.

std::string Me::wordsOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const MeError*>(&error)) return own->message();
  std::string text = error.what();
  // A failed platform call reads "Type(code, message, details)": its words are the message alone.
  const auto open = text.find('(');
  if (open != std::string::npos && !text.empty() && text.back() == ')') {
    const auto first = text.find(", ", open);
    if (first != std::string::npos) {
      const auto second = text.find(", ", first + 2);
      if (second != std::string::npos) return text.substr(first + 2, second - first - 2);
    }
  }
  return text;
}

base::Task<void> Me::followPhone(PhoneMe phoneMe) {
  co_await base::boundTo(*lifetime_);
  viaPhone_ = [phoneMe](base::Json request) -> base::Task<base::Json> {
    const PhoneMe phone = phoneMe;
    try {
      base::Task<base::Json> asking = phone(std::move(request));
      base::Json answer = co_await asking;
      co_return answer;
    } catch (const MeError&) {
      throw;
    } catch (const std::exception& e) {
      throw MeError(wordsOf(e));
    }
  };
  try {
    base::Json request{{"dir", "state"}};
    base::Task<base::Json> asking = phoneMe(request);
    const base::Json answer = co_await asking;
    ways_.clear();
    if (answer.contains("ways") && answer["ways"].is_object())
      for (auto it = answer["ways"].begin(); it != answer["ways"].end(); ++it)
        if (it.value().is_string()) ways_[it.key()] = it.value().get<std::string>();
    links_.clear();
    if (answer.contains("links") && answer["links"].is_object())
      for (auto it = answer["links"].begin(); it != answer["links"].end(); ++it)
        if (it.value().is_string()) links_[it.key()] = it.value().get<std::string>();
    if (answer.contains("listed") && answer["listed"].is_boolean()) listed_ = answer["listed"].get<bool>();
    ready_ = isTrue(answer, "ready");
    if (ready_)
      problem_.reset();
    else
      problem_ = "Your phone can't reach the relay server right now.";
  } catch (const std::exception& e) {
    ready_ = false;
    problem_ = wordsOf(e);
  }
  notify();
}

// The saved state.

void Me::read() {
  if (!store_) return;
  const auto links = textMap(choice("me_links", "{}"));
  if (!links) return;
  links_ = *links;

  const auto watch = base::parseJson(choice("me_watch", "[]"));
  if (!watch || !watch->is_array()) return;
  std::vector<Watched> watched;
  for (const auto& item : *watch) {
    if (!item.is_string()) return;
    const std::string text = item.get<std::string>();
    const auto colon = text.find(':');
    if (colon == std::string::npos) return;
    watched.push_back(Watched{text.substr(0, colon), text.substr(colon + 1)});
  }
  watched_ = std::move(watched);

  const auto joinedJson = base::parseJson(choice("me_joined", "[]"));
  if (!joinedJson || !joinedJson->is_array()) return;
  std::vector<Joined> joined;
  for (const auto& item : *joinedJson) {
    const auto network = textAt(item, "p");
    const auto handle = textAt(item, "h");
    if (!network || !handle || !item.contains("at") || !item["at"].is_number_integer()) return;
    joined.push_back(Joined{*network, *handle, item["at"].get<std::int64_t>(), isTrue(item, "seen")});
  }
  joined_ = std::move(joined);

  listed_ = flag("me_listed");
}

void Me::write() {
  if (!store_) return;
  base::Json links = base::Json::object();
  for (const auto& [network, handle] : links_)
    links[network] = handle;
  base::Json watch = base::Json::array();
  for (const auto& w : watched_)
    watch.push_back(w.network + ":" + w.handle);
  base::Json joined = base::Json::array();
  for (const auto& j : joined_)
    joined.push_back(base::Json{{"p", j.network}, {"h", j.handle}, {"at", j.at}, {"seen", j.seen}});
  set("me_links", links.dump());
  set("me_watch", watch.dump());
  set("me_joined", joined.dump());
  setFlag("me_listed", listed_);
  notify();
}

std::string bareName(const std::string& text) {
  auto trim = [](std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
  };
  std::string out = trim(text);
  out.erase(0, std::min(out.size(), out.find_first_not_of('@')));
  return trim(out);
}

}  // namespace me
