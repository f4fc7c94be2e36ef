#include "app/doviridaz/friends/friends.h"

#include <algorithm>

#include "app/doviridaz/friends/friendship.h"
#include "base/log.h"
#include "base/text.h"

namespace doviridaz {
namespace {

using core::E2eState;
using net::Delivery;
using net::Envelope;

constexpr const char* kOut = "friends_out";
constexpr const char* kIn = "friends_in";
constexpr const char* kSeen = "friends_seen";

bool isOwnKind(const std::string& kind) {
  static const std::set<std::string> own = {"mine",       "mine-read", "mine-ask", "mine-past", "mine-got",
                                            "mine-since", "mine-more", "mine-end", "mine-here"};
  return own.contains(kind);
}

bool listed(const E2eState& state, const std::string& id) {
  return state.id == id || std::find(state.others.begin(), state.others.end(), id) != state.others.end();
}

}  // namespace

Friends::Friends(std::shared_ptr<FriendsPort> port, base::Clock& clock)
    : port_(std::move(port)), clock_(clock) {}

Friends::~Friends() = default;

std::string Friends::choice(const std::string& key, const std::string& fallback) const {
  return settings_ ? settings_->choice(key, fallback) : fallback;
}

base::Task<void> Friends::start(FriendsSettings* settings) {
  if (started_) co_return;
  co_await base::boundTo(lifetime_);
  started_ = true;
  settings_ = settings;
  subscriptions_.push_back(port_->received().listen([this](const net::Received& r) { take(r); }));
  subscriptions_.push_back(port_->acked().listen([this](const std::string& id) { acked(id); }));
  subscriptions_.push_back(port_->changes().listen([this](int) { changed(); }));
  loadOut();
  loadReadOut();
  loadCopies();
  hubUrl_ = port_->relayAddress();
  watchOut();
  co_await refresh();
  if (!readOut_.empty())
    readTimer_ = base::Timer(
        readWait, [this] { sendRead().whenDone([] {}); }, clock_);
  if (!copies_.empty()) sendCopies(true).whenDone([] {});
  std::vector<std::string> asked;
  for (const auto& [key, state] : states_)
    if (state.on() && state.friendState == "asked" && actsOn(state)) asked.push_back(state.address);
  for (const auto& address : asked)
    say(address, "ask", false);
}

bool Friends::available() const {
  return port_->internet() || friendsSeen_ || choice(kSeen, "") == "on";
}

std::optional<E2eState> Friends::of(const std::string& address) const {
  auto it = states_.find(friendship::digits(address));
  if (it == states_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Friends::idOf(const std::string& address) const {
  auto state = of(address);
  if (!state || !state->on()) return std::nullopt;
  return state->id;
}

bool Friends::isFriend(const std::string& address) const {
  auto state = of(address);
  return state && state->isFriend();
}

std::string Friends::stateOf(const std::string& address) const {
  auto state = of(address);
  return state ? state->friendState : std::string();
}

std::vector<E2eState> Friends::friends() const {
  std::vector<E2eState> out;
  for (const auto& [key, state] : states_)
    if (state.isFriend()) out.push_back(state);
  return out;
}

bool Friends::offers(const E2eState& state) const {
  return available() && state.friendState.empty() && (state.on() || state.offerable());
}

std::optional<E2eState> Friends::whose(const std::string& id) const {
  auto key = keyOfId_.find(id);
  if (key == keyOfId_.end()) return std::nullopt;
  auto state = states_.find(key->second);
  if (state == states_.end() || !state->second.on() || !listed(state->second, id)) return std::nullopt;
  return state->second;
}

bool Friends::isFriendId(const std::string& id) const {
  auto state = whose(id);
  return state && state->isFriend();
}

std::optional<std::string> Friends::addressOf(const std::string& id) const {
  auto state = whose(id);
  if (!state) return std::nullopt;
  return state->address;
}

std::optional<net::Peer> Friends::peerFor(const std::string& address) const {
  auto id = idOf(address);
  if (!id) return std::nullopt;
  auto peer = port_->peer(*id);
  if (!peer || peer->id != *id) return std::nullopt;
  return peer;
}

bool Friends::actsOn(const E2eState& state) const {
  return onPhone_ || state.address.starts_with("@");
}

Envelope Friends::textEnvelope(const std::string& text, std::optional<std::string> id,
                               std::int64_t at) const {
  Envelope::Options o;
  o.body = base::OrderedJson{{"t", text}};
  o.at = at;
  o.id = std::move(id);
  return Envelope("text", std::move(o));
}

base::Millis Friends::resendAfter(int tries) {
  const int k = std::clamp(tries - 1, 0, 10);
  const std::int64_t seconds = std::min<std::int64_t>(300, std::max<std::int64_t>(20, 20LL << k));
  return base::Millis(seconds * 1000);
}

std::optional<std::string> Friends::refusalIn(const std::vector<std::string>& reasons) {
  for (const auto& reason : reasons) {
    const auto colon = reason.find(": ");
    if (colon == std::string::npos || colon == 0) continue;
    const std::string said = reason.substr(colon + 2);
    if (said.find("relay") != std::string::npos && said.find("could not be reached") == std::string::npos &&
        said.find("not connected") == std::string::npos)
      return said;
  }
  return std::nullopt;
}

// Sending.

base::Task<bool> Friends::sendText(std::string address, std::string text) {
  co_await base::boundTo(lifetime_);
  lastRefusal.reset();
  if (address == "@:notes") co_return co_await note(std::move(text));
  if (!started_ || !isFriend(address) || !port_->internet()) co_return false;
  auto peer = peerFor(address);
  if (!peer) co_return false;
  const std::int64_t at = clock_.epochMs();
  const Envelope envelope = textEnvelope(text, std::nullopt, at);
  const std::string id = envelope.id();
  const std::int64_t row = co_await port_->storeOut(address, text, at, id, std::nullopt);
  Delivery delivery{id, std::nullopt, std::nullopt, false, {}};
  try {
    FriendSend how;
    delivery = co_await port_->send(*peer, envelope, how);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    delivery = Delivery{id, std::nullopt, std::nullopt, false, {}};
  }
  if (!delivery.via) {
    lastRefusal = refusalIn(delivery.reasons);
    co_await port_->dropRow(row);
    co_return false;
  }
  if (delivery.acked) {
    co_await port_->rowState(row, "delivered");
    see(id);
    copy(address, id, text, at, true).whenDone([] {});
    co_return true;
  }
  co_await port_->rowState(row, "sent");
  sentRows_[id] = row;
  see(id);
  copy(address, id, text, at, true).whenDone([] {});
  OutText entry;
  entry.id = id;
  entry.address = address;
  entry.peer = peer->id;
  entry.text = text;
  entry.row = row;
  entry.firstAt = at;
  entry.nextAt = clock_.epochMs() + resendAfter(1).count();
  entry.tries = 1;
  out_.put(id, entry);
  saveOut();
  if (delivery.handed == net::Handed::held) wake(*peer);
  co_return true;
}

base::Task<bool> Friends::note(std::string text) {
  if (!started_) co_return false;
  const std::int64_t at = clock_.epochMs();
  const Envelope envelope = textEnvelope(text, std::nullopt, at);
  const std::int64_t row = co_await port_->storeOut("@:notes", text, at, envelope.id(), std::nullopt);
  co_await port_->rowState(row, "delivered");
  see(envelope.id());
  copy("@:notes", envelope.id(), text, at, true).whenDone([] {});
  co_return true;
}

base::Task<void> Friends::wake(net::Peer peer) {
  co_await base::boundTo(lifetime_);
  auto address = addressOf(peer.id);
  if (!address || address->starts_with("@")) co_return;
  const std::int64_t now = clock_.epochMs();
  auto it = wokenAt_.find(peer.id);
  if (it != wokenAt_.end() && now - it->second < wokenMs) co_return;
  wokenAt_[peer.id] = now;
  peer.address = *address;
  Envelope::Options o;
  o.ack = false;
  FriendSend how;
  how.metered = true;
  how.sealed = false;
  how.only = std::set<std::string>{"sms"};
  try {
    co_await port_->send(peer, Envelope("wake", std::move(o)), how);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

void Friends::see(const std::string& id) {
  seen_.push_back(id);
  seenSet_.insert(id);
  while (seen_.size() > maxSeen) {
    const std::string old = seen_.front();
    seen_.pop_front();
    if (std::find(seen_.begin(), seen_.end(), old) == seen_.end()) seenSet_.erase(old);
  }
  keepSeen();
}

void Friends::keepSeen() {
  if (!settings_) return;
  std::string joined;
  for (const auto& s : seen_)
    joined += (joined.empty() ? "" : ",") + s;
  settings_->keep(kIn, joined);
}

void Friends::saveOut() {
  if (settings_) {
    std::vector<OutText> queue;
    for (const auto& [id, entry] : out_)
      queue.push_back(entry);
    settings_->set(kOut, outTextsJson(queue));
  }
  watchOut();
}

void Friends::loadOut() {
  out_.clear();
  seen_.clear();
  seenSet_.clear();
  const std::string kept = choice(kIn, "");
  std::size_t from = 0;
  while (from <= kept.size()) {
    const auto comma = std::min(kept.find(',', from), kept.size());
    if (comma > from) {
      seen_.push_back(kept.substr(from, comma - from));
      seenSet_.insert(seen_.back());
    }
    from = comma + 1;
  }
  while (seen_.size() > maxSeen) {
    seenSet_.erase(seen_.front());
    seen_.pop_front();
  }
  for (auto& entry : readOutTexts(choice(kOut, "[]")))
    out_.put(entry.id, entry);
}

void Friends::watchOut() {
  if (started_ && (!out_.empty() || ownWaits())) {
    if (!outTimer_.isActive()) {
      outTimer_ = base::Timer::periodic(
          watchEvery, [this] { tick().whenDone([] {}); }, clock_);
    }
  } else {
    outTimer_.cancel();
  }
}

base::Task<void> Friends::tick() {
  co_await base::boundTo(lifetime_);
  co_await resend(false);
  co_await resendOwn(false);
  watchOut();
}

base::Task<void> Friends::resend(bool all) {
  co_await base::boundTo(lifetime_);
  if (!started_ || out_.empty() || !port_->internet()) co_return;
  const std::int64_t now = clock_.epochMs();
  bool changedAny = false;
  std::vector<OutText> snapshot;
  for (const auto& [id, entry] : out_)
    snapshot.push_back(entry);
  for (const auto& was : snapshot) {
    if (now - was.firstAt > queueForMs) {
      if (out_.erase(was.id)) changedAny = true;
      try {
        co_await port_->rowState(was.row, "failed");
      } catch (const base::Cancelled&) {
        throw;
      } catch (const std::exception&) {
      }
      continue;
    }
    if (!all && now < was.nextAt) continue;
    auto state = of(was.address);
    std::optional<std::string> id = was.peer;
    if (!id && state && state->on()) id = state->id;
    if (!id || !state || !state->on() || !listed(*state, *id)) continue;
    auto peer = port_->peer(*id);
    if (!peer || peer->id != *id) continue;
    OutText* entry = out_.find(was.id);
    if (!entry) continue;
    entry->peer = *id;
    entry->tries += 1;
    entry->nextAt = now + (port_->waitingAtRelay(*id) ? waitingMs : resendAfter(entry->tries).count());
    changedAny = true;
    const Envelope envelope = textEnvelope(was.text, was.id, was.firstAt);
    try {
      FriendSend how;
      const Delivery delivery = co_await port_->send(*peer, envelope, how);
      if (delivery.acked) acked(was.id);
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
    }
  }
  if (changedAny) saveOut();
}

void Friends::acked(const std::string& id) {
  ackedRow(id);
}

base::Task<void> Friends::ackedRow(std::string id) {
  co_await base::boundTo(lifetime_);
  std::optional<std::int64_t> row;
  if (auto it = sentRows_.find(id); it != sentRows_.end()) {
    row = it->second;
    sentRows_.erase(it);
  }
  if (auto entry = out_.take(id)) {
    if (!row) row = entry->row;
    saveOut();
  }
  bool own = false;
  if (std::erase_if(copies_, [&](const OwnCopy& c) { return c.envelopeId == id; }) > 0) {
    keepCopies();
    own = true;
  }
  own = readAcked(id) || own;
  if (own) watchOut();
  if (!row) co_return;
  try {
    co_await port_->rowState(*row, "delivered");
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

void Friends::failForOthers() {
  std::vector<OutText> failed;
  for (const auto& [id, entry] : out_) {
    if (!entry.peer) continue;
    auto state = of(entry.address);
    if (!state || !state->id) continue;
    if (!listed(*state, *entry.peer)) failed.push_back(entry);
  }
  if (failed.empty()) return;
  for (const auto& entry : failed) {
    out_.erase(entry.id);
    port_->rowState(entry.row, "failed").whenDone([] {});
  }
  saveOut();
}

std::optional<Envelope> Friends::heldFor(const std::string& peerId, const std::string& envelopeId) const {
  const OutText* entry = out_.find(envelopeId);
  if (!entry) return std::nullopt;
  auto peer = peerFor(entry->address);
  if (!peer || peer->id != peerId) return std::nullopt;
  return textEnvelope(entry->text, entry->id, entry->firstAt);
}

void Friends::changed() {
  changedTimer_ = base::Timer(
      changedWait, [this] { afterChange().whenDone([] {}); }, clock_);
}

base::Task<void> Friends::afterChange() {
  co_await base::boundTo(lifetime_);
  co_await refresh();
  if (port_->internet()) co_await resend(true);
  if (port_->internet() && !readOut_.empty()) co_await sendRead();
  if (!copies_.empty()) sendCopies(true).whenDone([] {});
  const std::string now = port_->relayAddress();
  if (!port_->internet() || now != hubUrl_) hubChanged_ = true;
  hubUrl_ = now;
  co_await resendOwn(true);
}

// Receiving.

void Friends::take(const net::Received& received) {
  ++running_;
  auto handling = receivedOne(received);
  if (received.sealed && port_->isMine(received.peer)) {
    std::erase_if(ownTasks_, [](const base::Task<void>& t) { return t.isDone(); });
    ownTasks_.push_back(handling);
  }
  handling.whenDone([this, handling] {
    --running_;
    if (handling.hasError()) {
      try {
        handling.result();
      } catch (const std::exception& e) {
        base::log::warning("friends", std::string("An envelope could not be handled: ") + e.what());
      }
    }
  });
}

base::Task<void> Friends::receivedOne(net::Received received) {
  co_await base::boundTo(lifetime_);
  const std::string& kind = received.envelope.kind();
  // Nothing of a friend or an own device is taken unsealed: the seal is what proves the sender.
  if (!received.sealed) co_return;
  if (isOwnKind(kind)) {
    // Only this account's own devices speak these; from anyone else they are dropped.
    if (!port_->isMine(received.peer)) co_return;
    if (kind == "mine") co_await mine(received.envelope);
    if (kind == "mine-read") co_await takeRead(received.envelope);
    co_return;
  }
  if (kind != "typing" && kind != "friend" && kind != "text") co_return;
  auto state = whose(received.peer.id);
  if (kind == "typing") {
    if (!state) co_return;
    auto on = received.envelope.body().find("on");
    const bool isOn = on != received.envelope.body().end() && on->is_boolean() && on->get<bool>();
    port_->typing(state->address, received.peer.id, isOn, received.envelope.at());
    co_return;
  }
  if (!state) {
    co_await lookAgain();
    state = whose(received.peer.id);
    if (!state) {
      notAFriend(received);
      co_return;
    }
  }
  const auto body = base::parseJson(base::compact(received.envelope.body()));
  if (!body) co_return;
  if (kind == "friend") {
    auto what = friendship::readDo(*body);
    if (what) co_await friendStep(state->address, *what);
    co_return;
  }
  co_await text(state->address, received.envelope);
}

base::Task<void> Friends::text(std::string address, Envelope envelope) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  auto words = body ? friendship::readText(*body) : std::nullopt;
  if (!words) co_return;
  if (seenSet_.contains(envelope.id())) co_return;
  see(envelope.id());
  const FriendStep step = friendship::onText(stateOf(address));
  if (step.set) co_await set(address, *step.set);
  if (step.say) co_await say(address, *step.say, false);
  const auto filed = co_await port_->storeIn(address, *words, envelope.at(), envelope.id(), true);
  const std::int64_t at = filed ? *filed : envelope.at();
  copy(address, envelope.id(), *words, at, false, true).whenDone([] {});
}

base::Task<void> Friends::friendStep(std::string address, std::string what) {
  co_await base::boundTo(lifetime_);
  const FriendStep step = friendship::onFriend(address, stateOf(address), what);
  if (step.sound) port_->sound();
  if (step.set) co_await set(address, *step.set);
  if (step.say) co_await say(address, *step.say, false);
}

void Friends::notAFriend(const net::Received& received) {
  if (!onPhone_ || received.envelope.kind() != "text") return;
  const std::string& id = received.peer.id;
  for (const auto& [key, state] : states_)
    if (listed(state, id)) return;
  if (port_->knows(id)) return;
  const std::int64_t now = clock_.epochMs();
  auto it = endedAt_.find(id);
  if (it != endedAt_.end() && now - it->second < endedMs) return;
  endedAt_[id] = now;
  Envelope::Options o;
  o.body = base::OrderedJson{{"do", "end"}};
  FriendSend how;
  port_->send(received.peer, Envelope("friend", std::move(o)), how).whenDone([] {});
}

base::Task<void> Friends::lookAgain() {
  if (lookAgainRun_ && !lookAgainRun_->isDone()) {
    const base::Task<void> running = *lookAgainRun_;
    co_await running;
    co_return;
  }
  const std::int64_t now = clock_.epochMs();
  if (lookedAgainAt_ && now - *lookedAgainAt_ < lookAgainMs) co_return;
  lookedAgainAt_ = now;
  lookAgainRun_ = refresh();
  const base::Task<void> running = *lookAgainRun_;
  co_await running;
}

base::Task<void> Friends::refresh() {
  co_await base::boundTo(lifetime_);
  std::vector<E2eState> list;
  try {
    list = co_await port_->states();
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    co_return;
  }
  states_.clear();
  std::vector<E2eState> acted;
  for (const auto& state : list) {
    states_[friendship::digits(state.address)] = state;
    if (actsOn(state)) acted.push_back(state);
  }
  keyOfId_ = friendship::whoIs(acted);
  failForOthers();
  std::vector<std::string> wanted;
  for (const auto& state : list)
    if (state.on() && state.friendState == "want" && actsOn(state)) wanted.push_back(state.address);
  for (const auto& address : wanted)
    co_await ask(address, false);
  if (port_->internet() && !friendsSeen_) {
    friendsSeen_ = true;
    if (settings_) settings_->set(kSeen, "on");
  }
  notifyListeners();
}

base::Task<void> Friends::add(std::string address) {
  co_await base::boundTo(lifetime_);
  auto state = of(address);
  if (state && state->on()) {
    if (state->friendState == "invited") {
      co_await accept(address);
    } else {
      co_await ask(address, true);
    }
    co_return;
  }
  co_await port_->offerKeys(address);
  co_await port_->setFriend(address, "want");
  co_await refresh();
}

base::Task<void> Friends::accept(std::string address) {
  co_await set(address, "yes");
  co_await say(address, "yes", true);
}

base::Task<void> Friends::decline(std::string address) {
  co_await set(address, "");
  co_await say(address, "no", false);
}

base::Task<void> Friends::remove(std::string address) {
  co_await set(address, "");
  co_await say(address, "end", false);
}

base::Task<void> Friends::ask(std::string address, bool metered) {
  co_await set(address, "asked");
  co_await say(address, "ask", metered);
}

base::Task<void> Friends::say(std::string address, std::string what, bool metered) {
  co_await base::boundTo(lifetime_);
  auto peer = peerFor(address);
  if (!peer) co_return;
  Envelope::Options o;
  o.body = base::OrderedJson{{"do", what}};
  FriendSend how;
  how.metered = metered;
  try {
    co_await port_->send(*peer, Envelope("friend", std::move(o)), how);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

base::Task<void> Friends::set(std::string address, std::string state) {
  co_await base::boundTo(lifetime_);
  co_await port_->setFriend(address, state);
  auto it = states_.find(friendship::digits(address));
  if (it != states_.end()) it->second = it->second.withFriend(state);
  notifyListeners();
}

base::Task<void> Friends::sendTyping(std::string address, bool on) {
  co_await base::boundTo(lifetime_);
  if (!started_ || !isFriend(address) || !port_->internet()) co_return;
  auto peer = peerFor(address);
  if (!peer || !port_->online(peer->id)) co_return;
  Envelope::Options o;
  o.ack = false;
  o.body = base::OrderedJson{{"on", on}};
  FriendSend how;
  try {
    co_await port_->send(*peer, Envelope("typing", std::move(o)), how);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

}  // namespace doviridaz
