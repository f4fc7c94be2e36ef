// The account's own devices: the own-devices key, the room on the relay in use, sending to the other
// devices and the hello that tells them this one is here.

#include <algorithm>

#include "app/net/sealing/forward_secrecy.h"
#include "app/net/service/net.h"
#include "app/net/service/own_room.h"
#include "base/log.h"

namespace net {
namespace {

Delivery failed(const std::string& id, std::vector<std::string> reasons) {
  Delivery d;
  d.id = id;
  d.reasons = std::move(reasons);
  return d;
}

bool held(const Delivery& d) {
  return d.via && d.handed == Handed::held;
}

}  // namespace

base::Task<std::optional<Peer>> Net::mine() {
  co_await base::boundTo(lifetime_);
  if (!myId_) co_return std::nullopt;
  if (!myKey_ && ground_) {
    try {
      myKey_ = co_await ground_->mineKey();
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
      myKey_.reset();
    }
    if (myKey_ && myKey_->size() != 32) myKey_.reset();
    ownAgain();
  }
  if (!myId_ || !myKey_) co_return std::nullopt;
  co_return Peer{*myId_, *myKey_, std::nullopt, std::nullopt};
}

base::Task<void> Net::rereadMine() {
  co_await base::boundTo(lifetime_);
  myKey_.reset();
  (void)co_await mine();
}

void Net::ownAgain() {
  if (ownRoom_ && switchboard_ && hub_ && myKey_ && ownRoom_->isFor(*hub_, *myKey_)) return;
  if (auto room = std::move(ownRoom_)) {
    ownLetGo();
    if (switchboard_) {
      switchboard_->remove("own");
      switchboard_->remove("own-live");
    }
    room->dispose().whenDone([] {});
    retiredRooms_.push_back(std::move(room));
  }
  if (!switchboard_ || !hub_ || !myKey_ || !deviceId_) return;
  ownRoom_ = std::make_unique<OwnRoom>(
      [this] { return ownSettled(); }, *hub_, *deviceId_, *myKey_,
      [this](const std::string& key) { return recall(key); },
      [this](const std::string& key, const std::string& value) { remember(key, value); }, clock_);
  OwnRoom* room = ownRoom_.get();
  switchboard_->add(&room->kept());
  switchboard_->add(&room->live());
  ownStateSub_ = room->stateChanges().listen([this, room](const CarrierState&) {
    notify();
    sayHere(room, false).whenDone([] {});
  });
  ownHeardSub_ =
      room->firstHeard().listen([this, room](const std::string&) { sayHere(room, true).whenDone([] {}); });
  room->start();
}

void Net::ownLetGo() {
  ownStateSub_.cancel();
  ownHeardSub_.cancel();
  helloTimer_.cancel();
  helloSoon_ = false;
  helloTries_ = 0;
}

// The room notes how far its history was taken in only once the switchboard has handled what came, and
// the friends service its own-device work.
base::Task<void> Net::ownSettled() {
  co_await base::boundTo(lifetime_);
  const base::Millis step{20};
  for (int i = 0; i < 500 && switchboard_ && !switchboard_->idle(); ++i)
    co_await base::sleep(step, clock_);
  const base::Millis soon{0};
  co_await base::sleep(soon, clock_);
  if (ownSettle) co_await ownSettle();
}

base::Task<Delivery> Net::sendMine(Envelope envelope, std::string mode, bool hubOnly, bool relay) {
  co_await base::boundTo(lifetime_);
  const std::optional<Peer> peer = co_await mine();
  if (!peer || !switchboard_) co_return failed(envelope.id(), {"no account here to send to"});
  co_return co_await sendToOwn(*peer, std::move(envelope), hubOnly, ownRoom_.get(), relay, std::move(mode));
}

base::Task<Delivery> Net::byRoom(OwnRoom* room, Peer peer, Envelope envelope, std::string route) {
  co_await base::boundTo(lifetime_);
  (void)co_await room->whenIn();
  std::string problem;
  try {
    if (!switchboard_) throw CarrierError(notSetUp);
    Switchboard::SendOptions options;
    options.only = std::set<std::string>{route};
    co_return co_await switchboard_->send(std::move(peer), envelope, std::move(options));
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception& error) {
    problem = error.what();
  }
  co_return failed(envelope.id(), {route + ": " + problem});
}

base::Task<Delivery> Net::sendToOwn(Peer peer, Envelope envelope, bool hubOnly, OwnRoom* room, bool relay,
                                    std::string mode) {
  co_await base::boundTo(lifetime_);
  const bool keepInRoom = mode == "kept" && room && (room->siblings() || envelope.kind() == "mine-here");
  std::optional<base::Task<Delivery>> inRoom;
  if (room && (room->inRoom() || room->joining())) {
    if (mode == "live") {
      inRoom = byRoom(room, peer, envelope, "own-live");
    } else if (mode == "kept" && keepInRoom) {
      inRoom = room->keepOnce(envelope.id(),
                              [this, room, peer, envelope] { return byRoom(room, peer, envelope, "own"); });
    }
  }
  if (!relay) {
    if (inRoom) co_return co_await *inRoom;
    co_return failed(envelope.id(), {"not in the account's own room"});
  }

  Switchboard::SendOptions options;
  options.only = hubOnly ? std::set<std::string>{"hub"} : std::set<std::string>{"hub", "p2p", "lan"};
  base::Task<Delivery> ordinary = switchboard_->send(peer, envelope, std::move(options));
  // A relay copy that waits on the relay counts only as passed when the room's copy was wanted.
  auto onlyRelay = [keepInRoom](Delivery d) {
    if (keepInRoom && d.via && !d.acked && d.handed == Handed::held) d.handed = Handed::passed;
    return d;
  };
  if (!inRoom) co_return onlyRelay(co_await ordinary);

  std::optional<Delivery> r;
  std::exception_ptr rError;
  try {
    r = co_await ordinary;
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    rError = std::current_exception();
  }
  const Delivery k = co_await *inRoom;
  if (!r) {
    if (k.via) co_return k;
    std::rethrow_exception(rError);
  }
  if (r->via) {
    if (r->acked || (r->handed == Handed::held && held(k))) co_return *r;
    if (!held(k)) co_return onlyRelay(*r);
    co_return k;
  }
  if (!k.via) {
    std::vector<std::string> reasons = r->reasons;
    reasons.insert(reasons.end(), k.reasons.begin(), k.reasons.end());
    co_return failed(envelope.id(), std::move(reasons));
  }
  co_return k;
}

base::Task<void> Net::sayHere(OwnRoom* room, bool soon) {
  co_await base::boundTo(lifetime_);
  if (room != ownRoom_.get() || !hub_) co_return;
  if (!room->inRoom()) {
    if (soon) helloSoon_ = true;
    co_return;
  }
  if (helloGoing_ == room) co_return;
  const std::string key = room->helloKey();
  std::int64_t last = 0;
  try {
    const std::string text = recall(key);
    std::size_t used = 0;
    if (!text.empty()) last = std::stoll(text, &used);
    if (used != text.size()) last = 0;
  } catch (...) {
    last = 0;
  }
  const base::Millis period = soon || helloSoon_ ? ownHelloAgain : ownHelloEvery;
  const std::int64_t now = clock_.epochMs();
  if (now >= last && now - last < period.count()) co_return;

  helloGoing_ = room;
  bool ok = false;
  try {
    Envelope::Options o;
    o.ack = false;
    o.body = {{"d", room->device()}};
    Envelope hello("mine-here", std::move(o));
    const Delivery d = co_await sendMine(std::move(hello), "kept", true, false);
    ok = held(d);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  if (helloGoing_ == room) helloGoing_ = nullptr;
  if (room != ownRoom_.get()) co_return;
  helloTimer_.cancel();
  if (ok) {
    remember(key, std::to_string(clock_.epochMs()));
    helloSoon_ = false;
    helloTries_ = 0;
    co_return;
  }
  const base::Millis wait = ownHelloAgain * (1 << std::min(helloTries_, 6));
  helloTimer_ = base::Timer(
      wait, [this, room] { sayHere(room, true).whenDone([] {}); }, clock_);
  if (helloTries_ < 6) ++helloTries_;
}

std::optional<std::map<std::string, std::int64_t>> Net::siblingPrekeys() const {
  if (!switchboard_ || !secrecy_ || !myId_ || !secrecy_->loaded()) return std::nullopt;
  std::map<std::string, std::int64_t> made;
  const std::int64_t now = clock_.epochMs();
  for (const auto& bundle : secrecy_->targets(*myId_))
    if (bundle.device != *deviceId_ && now - bundle.made < 7LL * 24 * 3'600'000)
      made[bundle.device] = bundle.made;
  return made;
}

}  // namespace net
