#include "app/net/switchboard/switchboard.h"

#include <algorithm>

#include "app/net/sealing/net_crypto.h"

namespace net {

namespace {

constexpr base::Millis rememberFor = std::chrono::seconds(300);
constexpr std::int64_t callInviteLifeMs = 35'000;
constexpr std::int64_t oldSealSkewMs = 300'000;
constexpr base::Millis keyRequestEvery = std::chrono::seconds(600);
constexpr base::Millis passWindowLength = std::chrono::seconds(600);

bool isDeviceId(const std::string& text) {
  if (text.size() != 32) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string bodyText(const Envelope& e, const char* key) {
  auto it = e.body().find(key);
  return it != e.body().end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Switchboard::Switchboard(std::vector<Carrier*> carriers, FsEngine* secrecy, std::string me, PeerBook& net,
                         base::Clock& clock, const Retirements* moves)
    : clock_(clock), secrecy_(secrecy), me_(std::move(me)), net_(net), moves_(moves), joiner_(clock) {
  for (Carrier* c : carriers)
    add(c);
}

Switchboard::~Switchboard() {
  // Waiters resume only to find their owner gone and end there.
  for (auto& [key, signal] : waiting_)
    if (!signal.isCompleted()) signal.complete();
}

// ---- Carriers -------------------------------------------------------------------------------------------

void Switchboard::add(Carrier* carrier) {
  const std::string id = carrier->id();
  remove(id);
  auto reg = std::make_shared<Registered>();
  reg->carrier = carrier;
  if (!disposed_) {
    reg->arrivals = carrier->arrived().listen([this](const Arrived& a) { enter(a); });
    reg->states = carrier->stateChanges().listen([this](const CarrierState&) { bump(); });
  }
  carriers_.set(id, std::move(reg));
  bump();
}

void Switchboard::remove(const std::string& id) {
  if (carriers_.erase(id)) bump();
}

std::vector<Carrier*> Switchboard::inOrder() const {
  std::vector<Carrier*> all;
  for (const auto& [id, reg] : carriers_)
    all.push_back(reg->carrier);
  auto position = [this](Carrier* c) {
    auto it = std::find(order_.begin(), order_.end(), c->id());
    return it == order_.end() ? order_.size() : static_cast<std::size_t>(it - order_.begin());
  };
  std::stable_sort(all.begin(), all.end(), [&](Carrier* a, Carrier* b) { return position(a) < position(b); });
  return all;
}

std::vector<Carrier*> Switchboard::carriers() const {
  std::vector<Carrier*> out;
  for (Carrier* c : inOrder())
    if (!c->traits().hidden) out.push_back(c);
  return out;
}

Carrier* Switchboard::carrier(const std::string& id) const {
  auto* reg = carriers_.find(id);
  return reg ? (*reg)->carrier : nullptr;
}

bool Switchboard::isHidden(const std::string& carrierId) const {
  Carrier* c = carrier(carrierId);
  return c && c->traits().hidden;
}

base::Task<void> Switchboard::start() {
  co_await base::boundTo(lifetime_);
  for (Carrier* c : carriers()) {
    if (off_.count(c->id())) continue;
    // Started without waiting; a failing start is the carrier's own business.
    base::Task<void> starting = c->start();
    starting.whenDone([state = starting.state()] { state->observed = true; });
  }
}

base::Task<void> Switchboard::stop() {
  co_await base::boundTo(lifetime_);
  std::vector<Carrier*> all;
  for (const auto& [id, reg] : carriers_)
    all.push_back(reg->carrier);
  for (Carrier* c : all) {
    try {
      co_await c->stop();
    } catch (...) {
    }
  }
}

base::Task<void> Switchboard::dispose() {
  co_await base::boundTo(lifetime_);
  disposed_ = true;
  for (const auto& [id, reg] : carriers_) {
    reg->arrivals.cancel();
    reg->states.cancel();
  }
  received_.close();
  strangers_.close();
  acked_.close();
}

base::Task<void> Switchboard::switchOff(std::string id) {
  co_await base::boundTo(lifetime_);
  off_.insert(id);
  if (Carrier* c = carrier(id)) {
    try {
      co_await c->stop();
    } catch (...) {
    }
  }
  bump();
}

void Switchboard::bump() {
  ++changes_;
}

// ---- Route use ------------------------------------------------------------------------------------------

void Switchboard::use(const std::string& peerId, const std::optional<std::string>& sentBy,
                      const std::optional<std::string>& cameBy) {
  RouteUse record = used_.take(peerId).value_or(RouteUse{});
  const std::int64_t now = clock_.epochMs();
  if (sentBy) {
    record.sentBy = sentBy;
    record.sentAt = now;
  }
  if (cameBy) {
    record.cameBy = cameBy;
    record.cameAt = now;
  }
  used_.set(peerId, record);
  while (used_.size() > maxRouteUse)
    used_.popFront();
  ++usedChanges_;
  usedChanged_.add(usedChanges_);
}

void Switchboard::seedUsed(const base::LinkedMap<std::string, RouteUse>& stored) {
  if (stored.empty()) return;
  base::LinkedMap<std::string, RouteUse> current = std::move(used_);
  used_.clear();
  for (const auto& [id, record] : stored)
    if (!current.contains(id)) used_.set(id, record);
  for (const auto& [id, record] : current) {
    RouteUse merged = record;
    if (const RouteUse* old = stored.find(id)) {
      if (!record.sentBy) {
        merged.sentBy = old->sentBy;
        merged.sentAt = old->sentAt;
      }
      if (!record.cameBy) {
        merged.cameBy = old->cameBy;
        merged.cameAt = old->cameAt;
      }
    }
    used_.set(id, merged);
  }
  while (used_.size() > maxRouteUse)
    used_.popFront();
  ++usedChanges_;
  usedChanged_.add(usedChanges_);
}

void Switchboard::clearUsed() {
  if (used_.empty()) return;
  used_.clear();
  ++usedChanges_;
  usedChanged_.add(usedChanges_);
}

// ---- Sending --------------------------------------------------------------------------------------------

std::vector<Carrier*> Switchboard::routes(const Peer& peer, bool metered,
                                          const std::optional<std::set<std::string>>& only) const {
  std::vector<Carrier*> out;
  for (Carrier* c : inOrder()) {
    const std::string id = c->id();
    const CarrierTraits t = c->traits();
    if (off_.count(id)) continue;
    if (only ? !only->count(id) : t.hidden) continue;
    if (c->state() != CarrierState::up) continue;
    if (t.metered && !metered) continue;
    if (!c->reaches(peer)) continue;
    out.push_back(c);
  }
  return out;
}

std::size_t Switchboard::bigRoom() const {
  std::size_t room = 0;
  for (const auto& [id, reg] : carriers_) {
    const CarrierTraits t = reg->carrier->traits();
    if (t.big()) room = std::max(room, t.largest);
  }
  return room;
}

base::Task<Delivery> Switchboard::send(Peer peer, Envelope envelope, SendOptions o) {
  co_await base::boundTo(lifetime_);
  if (o.answering) o.only = std::set<std::string>{o.answering->carrier};
  const std::string id = envelope.id();
  auto refused = [&](const char* note) { return Delivery{id, std::nullopt, std::nullopt, false, {note}}; };
  // An acknowledgement still goes to a retired peer: its "moved" envelope is taken and must be answered.
  if (moves_ && moves_->retired(peer.id) && envelope.kind() != "ack")
    co_return refused("they started over with new keys");
  if (moves_ && moves_->retired(me_))
    co_return refused("this account started over with new keys on another device");
  if (o.sealed && !peer.key) co_return refused("no key is held for them, and it was to be sealed");
  if (o.sealed && envelope.ack()) remember(peer, envelope, o.metered, o.only);

  std::optional<base::Bytes> big;
  std::optional<base::Bytes> oldForm;
  if (o.sealed && secrecy_ && secrecy_->loaded()) {
    if (secrecy_->due()) {
      try {
        co_await secrecy_->refresh();
      } catch (...) {
        // The send goes on with the keys it has.
      }
    }
    auto bundle = secrecy_->bundleFor(peer.id, me_);
    const base::Bytes bytes = (bundle ? envelope.withFs(bundle->toJson()) : envelope).encode();
    std::vector<FsBundle> targets = secrecy_->targets(peer.id);
    const bool plainOnly = envelope.kind() == "ack" || envelope.kind() == "fsk" || targets.empty();
    if (plainOnly) {
      big = Packet::wrap(me_, NetCrypto::seal(*peer.key, bytes), true);
    } else {
      const bool pq = secrecy_->pqReady(peer.id, targets, me_) &&
                      FsEngine::pqSize(targets.size(), bytes.size()) + Packet::headerSize <= bigRoom();
      const bool needsOld = secrecy_->needsOld(peer.id);
      // Every wait below awaits a named task: GCC 12 mishandles temporaries inside co_await expressions.
      base::Task<base::Bytes> sealing =
          secrecy_->sealAway(bytes, me_, *peer.key, pq, std::move(targets), peer.id);
      base::Bytes body = co_await sealing;
      big = Packet::wrap(me_, body, true, true);
      if (needsOld) oldForm = Packet::wrap(me_, NetCrypto::seal(*peer.key, bytes), true);
    }
  }

  std::optional<base::Bytes> small;
  auto packetFor = [&](Carrier* c) -> const base::Bytes& {
    if (big && c->traits().big()) return *big;
    if (!small) {
      const base::Bytes bytes = envelope.encode();
      small = Packet::wrap(me_, o.sealed ? NetCrypto::seal(*peer.key, bytes) : bytes, o.sealed);
    }
    return *small;
  };

  std::vector<std::string> notes;
  std::vector<Carrier*> candidates;
  for (Carrier* c : routes(peer, o.metered, o.only)) {
    const CarrierTraits t = c->traits();
    if (Packet::fits(packetFor(c).size(), t.largest, t.parts)) candidates.push_back(c);
  }
  if (candidates.empty()) notes.push_back("no route reaches them now");

  if (oldForm) {
    for (Carrier* c : candidates) {
      if (!c->traits().big()) continue;
      if (auto parts = Packet::split(*oldForm, c->traits().largest, c->traits().parts)) {
        try {
          for (auto& part : *parts) {
            base::Task<Handed> handing = c->send(peer, part);
            co_await handing;
          }
        } catch (...) {
        }
      }
      break;
    }
  }

  const std::pair<std::string, std::string> waitKey{peer.id, id};
  bool registered = false;
  bool heldSome = false;
  bool waitRanOut = false;
  std::optional<Delivery> provisional;
  std::optional<Delivery> result;

  for (std::size_t n = 0; n < candidates.size() && !result; ++n) {
    Carrier* c = candidates[n];
    const std::string cid = c->id();
    const CarrierTraits t = c->traits();
    bool laterLastResort = false;
    for (std::size_t m = n + 1; m < candidates.size(); ++m)
      laterLastResort |= candidates[m]->traits().lastResort;
    const bool linkMode = isLinkCarrier(cid) && (o.linksOnly || heldSome || waitRanOut || o.answering ||
                                                 (o.urgent && laterLastResort));
    if (linkMode && !o.answering && !c->linked(peer)) continue;
    auto parts = Packet::split(packetFor(c), t.largest, t.parts);
    if (!parts) {
      notes.push_back(cid + ": too long");
      continue;
    }
    std::optional<base::Completer<void>> signal;
    if (envelope.ack() && t.acks) {
      auto it = waiting_.find(waitKey);
      if (it == waiting_.end()) it = waiting_.emplace(waitKey, base::Completer<void>()).first;
      signal = it->second;
      registered = true;
    }
    bool held = false;
    std::optional<std::string> failure;
    try {
      for (auto& part : *parts) {
        base::Task<Handed> handing;
        if (linkMode) {
          handing = o.answering ? c->sendOn(peer, o.answering->link, std::move(part))
                                : c->sendLinked(peer, std::move(part));
        } else if (isRelayBorne(cid) && envelope.nobodyWrote()) {
          handing = c->sendQuiet(peer, std::move(part));
        } else {
          handing = c->send(peer, std::move(part));
        }
        const Handed h = co_await handing;
        held |= h == Handed::held;
      }
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "failed";
    }
    if (failure) {
      notes.push_back(cid + ": " + *failure);
      continue;
    }
    notes.push_back(cid);
    if (o.sealed) {
      if (!t.hidden) use(peer.id, cid, std::nullopt);
      if (ledger_) {
        try {
          ledger_->sent(peer, envelope, held ? Handed::held : Handed::passed, cid);
        } catch (...) {
        }
      }
    }
    if (held) {
      heldSome = true;
      if (!o.urgent) {
        std::vector<Carrier*> later(candidates.begin() + n + 1, candidates.end());
        if (auto pushed = byOpenLink(peer, later, packetFor)) notes.push_back(*pushed);
      }
      if (!provisional) provisional = Delivery{id, cid, Handed::held, false, notes};
      if (!o.urgent) result = *provisional;
      continue;
    }
    if (!signal) {
      result = Delivery{id, cid, Handed::passed, false, notes};
      continue;
    }
    base::Task<bool> ackWait = raceAck(*signal, t.ackWait);
    const bool acked = co_await ackWait;
    if (acked) {
      result = Delivery{id, cid, Handed::passed, true, notes};
    } else {
      waitRanOut = true;
      if (!provisional) provisional = Delivery{id, cid, Handed::passed, false, notes};
    }
  }

  if (registered) waiting_.erase(waitKey);
  if (result) {
    if (result->handed == Handed::held) result->reasons = notes;
    co_return *result;
  }
  if (provisional) {
    provisional->reasons = notes;
    co_return *provisional;
  }
  co_return Delivery{id, std::nullopt, std::nullopt, false, notes};
}

// The acknowledgement signal against the carrier's wait. Nothing here holds on to the signal, so a signal
// that never completes is freed with the last send that registered it.
base::Task<bool> Switchboard::raceAck(base::Completer<void> signal, base::Millis wait) {
  struct Race {
    base::Completer<bool> outcome;
    base::Timer timer;
  };
  auto race = std::make_shared<Race>();
  std::weak_ptr<Race> weak = race;
  race->timer = base::Timer(
      wait,
      [weak] {
        if (auto r = weak.lock(); r && !r->outcome.isCompleted()) r->outcome.complete(false);
      },
      clock_);
  signal.task().whenDone([race] {
    race->timer.cancel();
    if (!race->outcome.isCompleted()) race->outcome.complete(true);
  });
  return race->outcome.task();
}

std::optional<std::string> Switchboard::byOpenLink(
    const Peer& peer, std::vector<Carrier*> later,
    const std::function<const base::Bytes&(Carrier*)>& packetFor) {
  for (Carrier* c : later) {
    if (!isLinkCarrier(c->id()) || !c->linked(peer)) continue;
    auto parts = Packet::split(packetFor(c), c->traits().largest, c->traits().parts);
    if (!parts) continue;
    pushParts(c, peer, std::move(*parts));
    return c->id();
  }
  return std::nullopt;
}

base::Task<void> Switchboard::pushParts(Carrier* carrier, Peer peer, std::vector<base::Bytes> parts) {
  co_await base::boundTo(lifetime_);
  try {
    for (auto& part : parts) {
      base::Task<Handed> handing = carrier->sendLinked(peer, std::move(part));
      co_await handing;
    }
  } catch (...) {
  }
}

base::Task<std::vector<Delivery>> Switchboard::sendEveryWay(Peer peer, Envelope envelope) {
  co_await base::boundTo(lifetime_);
  std::vector<Delivery> out;
  for (Carrier* c : routes(peer)) {
    if (!c->traits().big() || (isLinkCarrier(c->id()) && !c->linked(peer))) continue;
    try {
      SendOptions o;
      o.only = std::set<std::string>{c->id()};
      o.linksOnly = true;
      base::Task<Delivery> sending = send(peer, envelope, o);
      out.push_back(co_await sending);
    } catch (...) {
    }
  }
  co_return out;
}

base::Task<Delivery> Switchboard::sendOn(Peer peer, Envelope envelope, std::shared_ptr<void> link) {
  SendOptions o;
  o.answering = Arrived{"p2p", {}, std::move(link), std::nullopt, std::nullopt, std::nullopt};
  return send(std::move(peer), std::move(envelope), std::move(o));
}

void Switchboard::sendQuietly(Peer peer, Envelope envelope, SendOptions options) {
  auto task = send(std::move(peer), std::move(envelope), std::move(options));
  // Its outcome and failure are of no interest to whoever started it.
  task.whenDone([state = task.state()] { state->observed = true; });
}

// ---- Acknowledgements, held envelopes and resends --------------------------------------------------------

bool Switchboard::isCallInvite(const Envelope& e) {
  return e.kind() == "voice" && bodyText(e, "t") == "call";
}

bool Switchboard::isCallCancel(const Envelope& e) {
  return e.kind() == "voice" && bodyText(e, "t") == "cancel";
}

void Switchboard::remember(const Peer& peer, const Envelope& envelope, bool metered,
                           const std::optional<std::set<std::string>>& only) {
  const base::Millis now = clock_.now();
  std::vector<PeerAndId> stale;
  for (const auto& [key, u] : unacked_)
    if (now - u.since > rememberFor) stale.push_back(key);
  for (const auto& key : stale)
    unacked_.erase(key);

  bool ownDevices = only && !only->empty();
  if (ownDevices)
    for (const auto& id : *only)
      ownDevices &= isHidden(id);

  const PeerAndId key{peer.id, envelope.id()};
  const Unacked* earlier = unacked_.find(key);
  Unacked record{peer, envelope, now, metered, only, true, {}};
  if (ownDevices) {
    if (earlier) {
      record.since = earlier->since;
      record.metered = earlier->metered;
      record.only = earlier->only;
      record.onRoutes = earlier->onRoutes;
      record.ownRoutes = earlier->ownRoutes;
    } else {
      record.only = std::nullopt;
      record.onRoutes = false;
    }
    record.ownRoutes.insert(only->begin(), only->end());
  } else if (earlier) {
    record.since = earlier->since;
    record.ownRoutes = earlier->ownRoutes;
  }
  unacked_.set(key, std::move(record));
  while (unacked_.size() > maxUnacked)
    unacked_.popFront();
}

void Switchboard::takeAck(const Peer& peer, const std::string& envelopeId) {
  const PeerAndId key{peer.id, envelopeId};
  unacked_.erase(key);
  if (auto it = waiting_.find(key); it != waiting_.end()) {
    base::Completer<void> signal = it->second;
    waiting_.erase(it);
    if (!signal.isCompleted()) signal.complete();
  }
  acked_.add(envelopeId);
  if (ledger_) {
    try {
      ledger_->answered(peer, envelopeId);
    } catch (...) {
    }
  }
}

void Switchboard::answeredBy(const std::string& peerId, const std::string& envelopeId) {
  const PeerAndId key{peerId, envelopeId};
  if (!unacked_.contains(key)) {
    for (const auto& [k, u] : unacked_)
      if (k.second == envelopeId) return;  // remembered for someone else
  }
  unacked_.erase(key);
  if (auto it = waiting_.find(key); it != waiting_.end()) {
    base::Completer<void> signal = it->second;
    waiting_.erase(it);
    if (!signal.isCompleted()) signal.complete();
  }
  acked_.add(envelopeId);
}

std::optional<Envelope> Switchboard::held(const std::string& peerId, const std::string& envelopeId) {
  const Unacked* u = unacked_.find(PeerAndId{peerId, envelopeId});
  if (!u || clock_.now() - u->since > rememberFor) return std::nullopt;
  if (!isCallInvite(u->envelope)) return u->envelope;
  if (clock_.epochMs() - u->envelope.at() > callInviteLifeMs) return std::nullopt;
  const std::string call = bodyText(u->envelope, "i");
  for (const auto& [key, other] : unacked_)
    if (key.first == peerId && isCallCancel(other.envelope) && bodyText(other.envelope, "i") == call)
      return std::nullopt;
  return u->envelope;
}

void Switchboard::sendAgain(const Peer& peer) {
  const base::Millis now = clock_.now();
  std::vector<Unacked> due;
  for (const auto& [key, u] : unacked_)
    if (key.first == peer.id && now - u.since <= rememberFor) due.push_back(u);
  std::set<std::string> cancelled;
  for (const auto& u : due)
    if (isCallCancel(u.envelope)) cancelled.insert(bodyText(u.envelope, "i"));
  for (const auto& u : due) {
    if (isCallInvite(u.envelope) && (clock_.epochMs() - u.envelope.at() > callInviteLifeMs ||
                                     cancelled.count(bodyText(u.envelope, "i")))) {
      unacked_.erase(PeerAndId{peer.id, u.envelope.id()});
      continue;
    }
    if (u.onRoutes) {
      SendOptions o;
      o.metered = u.metered;
      o.only = u.only;
      sendQuietly(peer, u.envelope, o);
    }
    for (const auto& route : u.ownRoutes) {
      SendOptions o;
      o.only = std::set<std::string>{route};
      sendQuietly(peer, u.envelope, o);
    }
  }
}

// ---- Receiving ------------------------------------------------------------------------------------------

void Switchboard::enter(const Arrived& arrived) {
  if (disposed_) return;
  // Every carrier's backlog is bounded, the relay's too: a flood through it must not grow without end.
  const std::size_t limit = isLinkCarrier(arrived.carrier) ? maxQueuedOnLink : maxQueuedOther;
  std::size_t& queued = queued_[arrived.carrier];
  if (queued >= limit) return;
  ++queued;
  chain_.push_back(arrived);
  if (!draining_) drainChain();
}

base::Task<void> Switchboard::drainChain() {
  co_await base::boundTo(lifetime_);
  draining_ = true;
  while (!chain_.empty()) {
    Arrived next = std::move(chain_.front());
    chain_.pop_front();
    const std::string carrierId = next.carrier;
    try {
      base::Task<void> taking = take(std::move(next));
      co_await taking;
    } catch (...) {
      // One bad arrival never stops the chain.
    }
    if (auto it = queued_.find(carrierId); it != queued_.end() && it->second > 0) --it->second;
  }
  draining_ = false;
}

bool Switchboard::fresh(const std::string& key) {
  if (seen_.contains(key)) return false;
  seen_.set(key, true);
  while (seen_.size() > maxSeen)
    seen_.popFront();
  return true;
}

base::Task<void> Switchboard::take(Arrived arrived) {
  co_await base::boundTo(lifetime_);
  std::optional<Packet> parsed = Packet::parse(arrived.bytes);
  if (!parsed) co_return;
  if (parsed->sender == me_) {
    auto own = net_.byId(me_);
    if (!own || !own->key) co_return;
  }
  if (arrived.from && *arrived.from != (parsed->passed ? me_ : parsed->sender)) co_return;

  PartJoiner::Limits limits;
  if (Carrier* c = carrier(arrived.carrier)) limits = {c->traits().largest, c->traits().parts};
  std::optional<Packet> packet = joiner_.add(*parsed, limits);
  if (!packet) co_return;
  parsed.reset();

  std::optional<Peer> peer = net_.byId(packet->sender);
  base::Bytes bytes;
  bool replay = false;
  if (packet->sealed) {
    if (!peer || !peer->key) co_return;
    if (packet->fs) {
      auto unopened = [&] {
        askForKeys(*peer, arrived);
        passOn(*packet, arrived.carrier);
        if (ledger_) {
          try {
            ledger_->unopened(*peer);
          } catch (...) {
          }
        }
      };
      if (!secrecy_ || !secrecy_->loaded()) {
        unopened();
        co_return;
      }
      base::Task<FsOpened> opening = secrecy_->openAway(packet->sender, *peer->key, packet->body, me_);
      FsOpened opened = co_await opening;
      switch (opened.result) {
        case FsResult::opened:
          break;
        case FsResult::replay:
          replay = true;
          break;
        case FsResult::notForThisDevice:
        case FsResult::noPrekey:
          unopened();
          co_return;
        case FsResult::bad:
          co_return;
      }
      if (!opened.plain) co_return;
      bytes = std::move(*opened.plain);
    } else {
      auto opened = NetCrypto::open(*peer->key, packet->body);
      if (!opened) co_return;
      bytes = std::move(*opened);
    }
  } else {
    bytes = std::move(packet->body);
  }

  std::optional<Envelope> envelope = Envelope::decode(bytes);
  if (!envelope) co_return;
  if (packet->sealed && envelope->fs() && secrecy_) {
    if (auto bundle = base::parseJson(envelope->fs()->dump())) secrecy_->heard(peer->id, *bundle);
  }

  if (!peer || !peer->key) {
    if (envelope->kind() == "hello" && fresh(packet->sender + ":" + envelope->id()))
      strangers_.add(StrangerGreeting{arrived.address, *envelope, packet->sender, arrived.carrier});
    co_return;
  }
  if (!packet->sealed) co_return;

  const bool plainSealed = !packet->fs && !envelope->fs();
  if (!isHidden(arrived.carrier)) use(peer->id, std::nullopt, arrived.carrier);
  const std::string key = peer->id + ":" + envelope->id();

  if (envelope->kind() == "fsk") {
    if (fresh(key) && plainSealed) maybeOld(*peer, *envelope, arrived.carrier);
    sendAgain(*peer);
    co_return;
  }
  if (envelope->kind() == "ack") {
    auto i = envelope->body().find("i");
    if (i != envelope->body().end() && i->is_string()) takeAck(*peer, i->get<std::string>());
    co_return;
  }
  if (moves_ && moves_->retired(peer->id) && envelope->kind() != "moved") co_return;
  if (envelope->ack()) {
    Envelope::Options ackOptions;
    ackOptions.ack = false;
    ackOptions.body = base::OrderedJson{{"i", envelope->id()}};
    SendOptions o;
    o.answering = arrived;
    sendQuietly(*peer, Envelope("ack", std::move(ackOptions)), std::move(o));
  }
  if (replay || !fresh(key)) co_return;
  if (plainSealed) maybeOld(*peer, *envelope, arrived.carrier);
  if (ledger_) {
    try {
      ledger_->came(*peer, *envelope, arrived.carrier);
    } catch (...) {
    }
  }
  received_.add(Received{*peer, *envelope, arrived.carrier, true, arrived});
}

void Switchboard::maybeOld(const Peer& peer, const Envelope& envelope, const std::string& carrierId) {
  Carrier* c = carrier(carrierId);
  if (!c || !c->traits().big()) return;
  const std::int64_t skew = clock_.epochMs() - envelope.at();
  if (skew > oldSealSkewMs || skew < -oldSealSkewMs) return;
  if (!secrecy_ || !secrecy_->loaded()) return;
  std::string device;
  if (envelope.kind() == "fsk") {
    auto nofs = envelope.body().find("nofs");
    const std::string d = bodyText(envelope, "d");
    if (nofs != envelope.body().end() && nofs->is_number() && nofs->get<double>() == 1.0 && isDeviceId(d))
      device = d;
  }
  secrecy_->sawOld(peer.id, device);
}

void Switchboard::askForKeys(const Peer& peer, const Arrived& arrived) {
  const base::Millis now = clock_.now();
  if (auto it = keysAskedAt_.find(peer.id); it != keysAskedAt_.end() && now - it->second < keyRequestEvery)
    return;
  keysAskedAt_[peer.id] = now;
  Envelope::Options options;
  options.ack = false;
  if (!secrecy_ || !secrecy_->loaded())
    options.body = base::OrderedJson{{"d", secrecy_ ? secrecy_->deviceId() : std::string()}, {"nofs", 1}};
  SendOptions o;
  o.answering = arrived;
  sendQuietly(peer, Envelope("fsk", std::move(options)), std::move(o));
}

void Switchboard::passOn(const Packet& packet, const std::string& carrierId) {
  if (isHidden(carrierId) || !secrecy_) return;
  const std::string self = secrecy_->deviceId();
  const auto devices = secrecy_->devicesIn(packet.body);
  if (std::none_of(devices.begin(), devices.end(), [&](const std::string& d) { return d != self; })) return;
  const base::Bytes digest = NetCrypto::sha256(packet.body);
  const std::string tag = NetCrypto::hex(base::ByteView(digest).first(8));
  const bool again = secrecy_->wasPassed(tag);
  if (again && !secrecy_->passAgain(tag)) return;
  const base::Millis now = clock_.now();
  if (!passWindow_ || now - *passWindow_ > passWindowLength) {
    passWindow_ = now;
    passedBytes_ = 0;
  }
  if (passedBytes_ + packet.body.size() > passBudget) return;
  if (!again && passing_.count(tag)) return;

  std::vector<Carrier*> candidates;
  const Peer own{me_, std::nullopt, std::nullopt, std::nullopt};
  std::vector<std::string> ids{"hub"};
  if (carrierId != "hub") ids.push_back(carrierId);
  for (const std::string& id : ids) {
    Carrier* c = carrier(id);
    if (!c) continue;
    if (c->state() == CarrierState::up && c->traits().big() && c->reaches(own)) candidates.push_back(c);
  }
  if (candidates.empty()) return;
  passedBytes_ += packet.body.size();
  passing_.insert(tag);
  passAlong(std::move(candidates), Packet::wrap(packet.sender, packet.body, true, true, true), tag, again);
}

base::Task<void> Switchboard::passAlong(std::vector<Carrier*> candidates, base::Bytes packet, std::string tag,
                                        bool again) {
  co_await base::boundTo(lifetime_);
  const Peer own{me_, std::nullopt, std::nullopt, std::nullopt};
  for (Carrier* c : candidates) {
    auto parts = Packet::split(packet, c->traits().largest, c->traits().parts);
    if (!parts) continue;
    bool ok = true;
    try {
      for (auto& part : *parts) {
        base::Task<Handed> handing = c->send(own, std::move(part));
        co_await handing;
      }
    } catch (...) {
      ok = false;
    }
    if (!ok) continue;
    if (!again && secrecy_) secrecy_->markPassed(tag);
    break;
  }
  passing_.erase(tag);
}

}  // namespace net
