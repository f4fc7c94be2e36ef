#include "app/net/relay_carrier/hub_carrier.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "app/net/account/moves.h"
#include "app/net/relay_carrier/hub_dial.h"
#include "app/net/relay_carrier/hub_pass.h"
#include "app/net/relay_carrier/zelko_relay_address.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/tunnel/tunnel.h"
#include "base/log.h"
#include "base/text.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

constexpr const char* kUnreachable = "The relay server could not be reached";
constexpr const char* kConnectionLost = "The connection to the relay server was lost";
constexpr const char* kWrongRelay = "Another relay answered there, not the one this address names.";
constexpr const char* kAsksPass = "This relay asks for a pass phrase.";
constexpr const char* kMovedAway = "This account started over with new keys on another device.";
constexpr const char* kRefusedPrefix = "The relay server refused this app: ";
constexpr const char* kOldSignInOnly = "The relay server refused this app: it only offers the older sign-in";
constexpr const char* kNotConnected = "not connected to the relay server";
constexpr const char* kNoAnswer = "the relay server did not answer";
constexpr const char* kStartedOver = "they started over with new keys";
constexpr std::size_t kMaxReasons = 500;
constexpr std::size_t kMaxOldLinks = 4;

bool exactlyTrue(const base::Json& m, const char* key) {
  return base::readTrue(m, key);
}

bool isText(const base::Json& m, const char* key) {
  auto it = m.find(key);
  return it != m.end() && it->is_string();
}

std::string text(const base::Json& m, const char* key) {
  return base::readString(m, key);
}

// The host of a URI, or empty when it does not parse.
std::string uriHost(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  return host;
}

}  // namespace

HubCarrier::HubCarrier(std::shared_ptr<NetSigner> signer, std::string url, Dial dial, base::Clock& clock)
    : signer_(std::move(signer)), url_(std::move(url)), dial_(std::move(dial)), clock_(clock) {
  if (!dial_) dial_ = [this](const std::string& address) { return dialHub(address, clock_); };
}

HubCarrier::~HubCarrier() {
  running_ = false;
  retry_.cancel();
  if (link_) link_->close();
  // Whoever still waits on this carrier (a join waiting for the sign-in, a packet, a probe) hears that it is
  // gone instead of waiting for ever.
  endWaits("the relay carrier was closed");
}

std::string& HubCarrier::currentDeviceId() {
  static std::string id;
  return id;
}

std::string HubCarrier::about() const {
  return "Through a server on the internet. Works between any two networks; the server sees who talks to "
         "whom, never what is said.";
}

CarrierTraits HubCarrier::traits() const {
  CarrierTraits t;
  t.largest = 61440;
  t.parts = 1;
  t.metered = false;
  t.acks = true;
  t.lastResort = false;
  t.ackWait = std::chrono::seconds(4);
  t.hidden = false;
  return t;
}

void HubCarrier::setState(CarrierState state) {
  if (state_ == state) return;
  state_ = state;
  stateChanges_.add(state);
}

base::Task<void> HubCarrier::start() {
  if (!running_) {
    running_ = true;
    connect();
  }
  co_return;
}

base::Task<void> HubCarrier::stop() {
  running_ = false;
  retry_.cancel();
  drop("stopped");
  oldLinks_.clear();
  setState(CarrierState::off);
  co_return;
}

void HubCarrier::redial(const std::string& reason) {
  if (!running_) return;
  retry_.cancel();
  tries_ = 0;
  drop(reason);
  connect();
}

void HubCarrier::passAgain() {
  passRefusal_.reset();
  redial("made again with a pass phrase");
}

// ---- Link life ----

base::Task<void> HubCarrier::connect() {
  co_await base::boundTo(lifetime_);
  if (!running_ || link_ || dialing_) co_return;
  if (passRefusal_ == "wrong" || passRefusal_ == "needed") {
    setState(CarrierState::down);
    co_return;
  }
  setState(CarrierState::connecting);
  dialing_ = true;
  std::shared_ptr<HubLink> link;
  try {
    link = co_await dial_(url_);
  } catch (...) {
    dialing_ = false;
    lost(kUnreachable);
    co_return;
  }
  dialing_ = false;
  if (!running_ || link_) {
    // Stopped (or already linked again) while dialling: this link is not wanted.
    link->close();
    co_return;
  }
  link_ = link;
  listenTo(link);
}

void HubCarrier::listenTo(const std::shared_ptr<HubLink>& link) {
  HubLink* raw = link.get();
  linkSub_ =
      link->said().listen([this, raw](const HubMessage& m) { said(raw, m); }, [this, raw] { gone(raw); });
}

bool HubCarrier::isOld(HubLink* link) const {
  return std::any_of(oldLinks_.begin(), oldLinks_.end(),
                     [&](const OldLink& o) { return o.link.get() == link; });
}

void HubCarrier::gone(HubLink* link) {
  if (isCurrent(link)) {
    const bool replaced = link_->isWebSocket() && link_->closeCode() == 4409;
    drop("the connection was lost", replaced);
    lost(kConnectionLost);
  }
  std::erase_if(oldLinks_, [&](const OldLink& o) { return o.link.get() == link; });
}

void HubCarrier::lost(const std::string& message, std::optional<base::Millis> again) {
  if (!running_) return;
  problem_ = message;
  setState(CarrierState::down);
  retry_.cancel();
  std::optional<base::Millis> delay;
  if (!passRefusal_) {
    delay = tries_ < 4 ? base::Millis(3000 * (1 << tries_)) : base::Millis(30'000);
    ++tries_;
  } else {
    delay = again;
  }
  if (!delay) return;
  retry_ = base::Timer(
      *delay, [this] { connect(); }, clock_);
}

void HubCarrier::endWaits(const std::string& reason) {
  auto pending = std::move(pending_);
  pending_.clear();
  sentTo_.clear();
  for (auto& [seq, completer] : pending)
    if (!completer.isCompleted()) completer.completeError(CarrierError(reason));

  auto probes = std::move(probes_);
  probes_.clear();
  for (auto& [id, probe] : probes) {
    probe->timer.cancel();
    if (!probe->done.isCompleted()) probe->done.complete(false);
  }

  auto joining = std::move(joining_);
  joining_.clear();
  for (auto& [room, completer] : joining)
    if (!completer.isCompleted()) completer.completeError(CarrierError(reason));
}

void HubCarrier::drop(const std::string& reason, bool replaced) {
  if (link_ && signedIn_ && running_) {
    oldLinks_.push_back(OldLink{link_, std::move(linkSub_)});
    while (oldLinks_.size() > kMaxOldLinks)
      oldLinks_.pop_front();
  }
  std::shared_ptr<HubLink> dropped = std::move(link_);
  link_.reset();
  linkSub_.cancel();
  signedIn_ = false;
  if (dropped) dropped->close();

  endWaits(reason);
  markWaits_.clear();
  settling_.clear();

  for (const auto& room : joinedOrder_) {
    RoomEvent e;
    e.room = room;
    e.lost = true;
    e.replaced = replaced;
    roomEvents_.add(e);
  }
  if (!here_.empty() || !away_.empty() || !busy_.empty()) {
    here_.clear();
    away_.clear();
    busy_.clear();
    presenceTickUp();
  }
}

void HubCarrier::sayJson(const base::Json& message) {
  if (link_) link_->say(base::compact(message));
}

// ---- The reader ----

void HubCarrier::said(HubLink* link, const HubMessage& message) {
  const bool current = isCurrent(link);
  if (current && signedIn_) heardAt_ = clock_.epochMs();
  if (!current) {
    if (std::holds_alternative<base::Bytes>(message) && isOld(link))
      binary(link, std::get<base::Bytes>(message));
    return;
  }
  if (const auto* bytes = std::get_if<base::Bytes>(&message)) {
    binary(link, *bytes);
    return;
  }
  auto parsed = base::parseJson(std::get<std::string>(message));
  if (!parsed || !parsed->is_object()) return;
  const base::Json& m = *parsed;
  if (!signedIn_ && isText(m, "hello")) {
    signIn(link_, m);
    return;
  }
  if (!signedIn_ && m.contains("ok")) {
    signInAnswer(m);
    return;
  }
  if (m.contains("pong")) {
    const base::Json& v = m["pong"];
    const std::string id = v.is_string() ? v.get<std::string>() : v.dump();
    auto it = probes_.find(id);
    if (it != probes_.end() && !it->second->room) {
      auto probe = std::move(it->second);
      probes_.erase(it);
      probe->timer.cancel();
      probe->done.complete(probe->link == link);
    }
    return;
  }
  if (isText(m, "dir")) return directory(m);
  if (isText(m, "moved") && m.contains("move")) return moveNotice(m);
  if (m.contains("ack")) return ack(m);
  if (m.contains("nak")) return nak(m);
  if (isText(m, "room") && m.contains("look") && m["look"].is_array()) {
    const std::string room = text(m, "room");
    auto it = probes_.find(room);
    if (it != probes_.end() && it->second->room) {
      auto probe = std::move(it->second);
      probes_.erase(it);
      probe->timer.cancel();
      sayJson({{"unlook", room}});
      probe->done.complete(probe->link == link);
      return;
    }
    return lookAnswer(m);
  }
  if (!isText(m, "room")) return presence(m);
  roomMessage(m);
}

base::Task<void> HubCarrier::signIn(std::shared_ptr<HubLink> link, base::Json hello) {
  co_await base::boundTo(lifetime_);
  react_ = exactlyTrue(hello, "react");
  adm_ = exactlyTrue(hello, "adm");
  quiet_ = exactlyTrue(hello, "quiet");
  relay_ = hello.contains("relay") ? HubRelay::from(hello["relay"]) : std::nullopt;
  hosted_ = exactlyTrue(hello, "hosted");
  asksPass_ = exactlyTrue(hello, "pass");

  const auto address = ZelkoRelayAddress::parse(url_);
  if (address && !HubRelay::proves(hello, *address)) {
    drop("wrong relay");
    lost(kWrongRelay);
    co_return;
  }
  // Only a relay whose name was checked (TLS, or a proven relay address) may say where its onion is;
  // over plain ws:// anyone on the path could.
  if (isText(hello, "onion") && (address || base::asciiLower(url_).rfind("wss://", 0) == 0)) {
    Tunnel::instance().learnOnion(uriHost(url_), text(hello, "onion"));
  }

  const auto challenge = base::fromHex(text(hello, "hello"));
  if (!challenge) co_return;
  const bool v2 = exactlyTrue(hello, "v2");
  const std::string host = hostOf(url_);
  if (!v2) {
    // The older statement is not bound to the relay's name: a relay could pass it on and sign in as
    // this account elsewhere. Only relays that offer the newer one are used.
    drop("refused");
    lost(kOldSignInOnly);
    co_return;
  }
  const base::Bytes statement = signedV2(host, *challenge);
  base::Bytes sig;
  try {
    sig = co_await signer_->sign(statement);
  } catch (const std::exception& e) {
    base::log::warning("hub", std::string("signing the sign-in failed: ") + e.what());
    co_return;
  }
  if (link_ != link) co_return;

  std::optional<std::string> proof;
  if (asksPass_ && passPhrase && HubPass::saltOk(hello.value("salt", base::Json()))) {
    std::optional<std::string> phrase = passPhrase();
    std::string trimmed = phrase ? *phrase : "";
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    if (!trimmed.empty()) {
      try {
        const base::Bytes key = co_await HubPass::keyOf(*phrase, text(hello, "salt"));
        proof = HubPass::proof(key, *challenge, signer_->id());
      } catch (...) {
        // Without a proof the relay's answer decides.
      }
    }
  }
  if (link_ != link) co_return;

  base::OrderedJson message;
  message["id"] = signer_->id();
  message["key"] = base::toBase64(signer_->publicKey());
  message["sig"] = base::toBase64(sig);
  message["v"] = 2;
  message["host"] = host;
  if (const std::string& label = device ? *device : currentDeviceId(); !label.empty()) {
    message["device"] = label;
    message["stamp"] = true;
  }
  if (hubMode() != "online") message["mode"] = hubMode();
  if (proof) message["pass"] = *proof;
  link->say(base::compact(message));
}

void HubCarrier::signInAnswer(const base::Json& m) {
  if (!exactlyTrue(m, "ok")) {
    drop("refused");
    if (isText(m, "pass")) {
      passRefusal_ = text(m, "pass");
      base::Millis wait(600'000);
      if (auto w = base::readInt(m, "wait"); w && *w > 0 && m["wait"].is_number_integer()) {
        wait = base::Millis(std::clamp<std::int64_t>(*w, 60, 3600) * 1000);
      }
      const std::string words = isText(m, "err") ? text(m, "err") : kAsksPass;
      lost(words, passRefusal_ == "busy" ? std::optional<base::Millis>(wait) : std::nullopt);
      return;
    }
    if (text(m, "err") == "moved" && Moves::take(m.value("move", base::Json()), signer_->id())) {
      problem_ = kMovedAway;
      setState(CarrierState::down);
      retry_.cancel();
      return;
    }
    std::string reason = "no reason given";
    if (m.contains("err") && !m["err"].is_null())
      reason = m["err"].is_string() ? text(m, "err") : m["err"].dump();
    lost(kRefusedPrefix + reason);
    return;
  }

  signedIn_ = true;
  tries_ = 0;
  problem_.reset();
  passRefusal_.reset();
  upAt_ = heardAt_ = clock_.epochMs();
  since_ = 0;
  if (m.contains("now") && m.contains("since") && m["now"].is_number_integer() &&
      m["since"].is_number_integer()) {
    const std::int64_t now = m["now"].get<std::int64_t>(), since = m["since"].get<std::int64_t>();
    if (now >= since) since_ = since + upAt_ - now;
  }
  std::optional<std::string> rooms;
  if (isText(m, "rooms") && g_utf8_strlen(text(m, "rooms").c_str(), -1) <= 300) {
    rooms = text(m, "rooms").empty() ? url_ : text(m, "rooms");
  }
  if (rooms != rooms_) {
    rooms_ = rooms;
    joinedAt_.clear();
  }
  if (homesFirst) {
    try {
      for (const auto& first : homesFirst())
        sayJson(first);
    } catch (...) {
    }
  }
  std::vector<std::string> helpers;
  if (m.contains("helpers") && m["helpers"].is_array()) {
    const auto& list = m["helpers"];
    for (std::size_t i = 0; i < list.size() && i < 16; ++i) {
      if (!list[i].is_string()) continue;
      const std::string h = list[i].get<std::string>();
      if (g_utf8_strlen(h.c_str(), -1) <= 200 && h.rfind("https://", 0) == 0) helpers.push_back(h);
      if (helpers.size() == 4) break;
    }
  }
  if (helpers != helpers_) {
    helpers_ = helpers;
    helpersChanged_.add(helpers_);
  }
  setState(CarrierState::up);

  if (!watchedOrder_.empty()) sayJson({{"watch", watchedOrder_}});
  if (awaySaid()) sayJson({{"away", true}});
  if (push_) sayJson({{"push", *push_}});
  for (const auto& room : joinedOrder_)
    sayJoin(room);
  for (const auto& room : lookingOrder_)
    sayJson({{"look", room}, {"token", looking_[room]}});
}

base::Task<bool> HubCarrier::alive(base::Millis wait, bool rooms) {
  if (!link_ || !signedIn_) co_return false;
  std::size_t roomProbes = 0;
  for (const auto& [id, p] : probes_)
    roomProbes += p->room ? 1 : 0;
  const bool room = rooms && looking_.size() + roomProbes < 150;
  std::string id;
  if (room) {
    id = base::toHex(NetCrypto::randomBytes(16));
  } else {
    pingCounter_ = (pingCounter_ + 1) & 0x7fffffff;
    id = std::to_string(pingCounter_);
  }
  auto probe = std::make_unique<Probe>();
  probe->room = room;
  probe->link = link_.get();
  base::Task<bool> result = probe->done.task();
  probe->timer = base::Timer(
      wait,
      [this, id] {
        auto it = probes_.find(id);
        if (it == probes_.end()) return;
        auto p = std::move(it->second);
        probes_.erase(it);
        if (p->room && isCurrent(p->link)) sayJson({{"unlook", id}});
        p->done.complete(false);
      },
      clock_);
  probes_[id] = std::move(probe);
  if (room) {
    sayJson({{"look", id}, {"token", base::toHex(NetCrypto::randomBytes(32))}});
  } else {
    sayJson({{"ping", pingCounter_}});
  }
  co_return co_await result;
}

std::string HubCarrier::hostOf(const std::string& address) {
  if (auto relay = ZelkoRelayAddress::parse(address)) return relay->node ? *relay->node : relay->relay;
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  std::string host = base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  const int port = g_uri_get_port(uri);
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const int defaultPort = scheme == "wss" ? 443 : 80;
  if (port != -1 && port != defaultPort) host += ":" + std::to_string(port);
  g_uri_unref(uri);
  return host;
}

base::Bytes HubCarrier::signedV2(const std::string& host, base::ByteView challenge) {
  return relay::wire::signedV2(host, challenge);
}

// ---- Packets ----

base::Task<Handed> HubCarrier::send(Peer peer, base::Bytes bytes) {
  return sendPacket(std::move(peer), std::move(bytes), false);
}

base::Task<Handed> HubCarrier::sendQuiet(Peer peer, base::Bytes bytes) {
  return sendPacket(std::move(peer), std::move(bytes), quiet_);
}

base::Task<Handed> HubCarrier::sendPacket(Peer peer, base::Bytes bytes, bool quiet) {
  co_await base::boundTo(lifetime_);
  if (!link_ || !signedIn_) throw CarrierError(kNotConnected);
  seq_ = (seq_ + 1) & 0x7fffffff;
  const std::uint32_t seq = seq_;
  const base::Bytes frame = hub_frames::packet(quiet, seq, peer.id, bytes);
  base::Completer<Handed> completer;
  pending_[seq] = completer;
  sentTo_[seq] = peer.id;
  link_->say(frame);
  try {
    co_return co_await base::timeout(completer.task(), kAnswerWait, clock_);
  } catch (const base::TimeoutError&) {
    auto it = pending_.find(seq);
    if (it != pending_.end() && it->second.task().state() == completer.task().state()) {
      pending_.erase(it);
      sentTo_.erase(seq);
    }
    throw CarrierError(kNoAnswer);
  }
}

void HubCarrier::binary(HubLink* link, const base::Bytes& frame) {
  if (frame.empty()) return;
  if (auto in = hub_frames::readPacket(frame)) {
    Arrived a;
    a.carrier = "hub";
    a.bytes = std::move(in->bytes);
    a.from = in->from;
    a.device = in->device;
    arrived_.add(std::move(a));
    return;
  }
  if (auto room = hub_frames::readRoomFrame(frame)) {
    if (room->kind == hub_frames::kRoomFrame) {
      if (marks_.contains(room->room)) return marked(link, room->room);
      roomPackets_.add(RoomPacket{std::move(room->bytes), room->from, room->room});
    } else if (!marks_.contains(room->room)) {
      roomReactions_.add(RoomPacket{std::move(room->bytes), room->from, room->room});
    }
  }
}

void HubCarrier::ack(const base::Json& m) {
  auto seq = base::readInt(m, "ack");
  if (!seq) return;
  const auto key = static_cast<std::uint32_t>(*seq);
  auto to = sentTo_.find(key);
  if (to != sentTo_.end()) {
    const std::string id = to->second;
    sentTo_.erase(to);
    reasons_.erase(id);
    std::erase(reasonOrder_, id);
    if (exactlyTrue(m, "waiting")) {
      waiting_.insert(id);
    } else {
      waiting_.erase(id);
    }
    if (exactlyTrue(m, "fed")) {
      fedIds_.insert(id);
    } else {
      fedIds_.erase(id);
      if (!exactlyTrue(m, "here") && homesKeptHere) homesKeptHere(id);
    }
  }
  auto p = pending_.find(key);
  if (p != pending_.end()) {
    auto completer = p->second;
    pending_.erase(p);
    if (!completer.isCompleted()) completer.complete(exactlyTrue(m, "here") ? Handed::passed : Handed::held);
  }
}

void HubCarrier::nak(const base::Json& m) {
  auto seq = base::readInt(m, "nak");
  if (!seq) return;
  const auto key = static_cast<std::uint32_t>(*seq);
  std::optional<std::string> recipient;
  if (auto to = sentTo_.find(key); to != sentTo_.end()) {
    recipient = to->second;
    sentTo_.erase(to);
  }
  const std::string err = text(m, "err");
  if (err == "home" && homesNoHome) homesNoHome();
  std::string words = "the relay server would not take it";
  if (err == "full") words = "their relay, or yours, is holding too much for them already";
  if (err == "far") words = "their relay can't be reached from yours";
  if (err == "refused") words = "their relay would not take it";
  if (err == "home") words = "your relay didn't know where you live yet; it has been told, and it goes again";
  if (err == "busy") words = "you have sent a lot to other relays just now; it goes again in a while";
  if (err == "moved" || err == "retired") words = kStartedOver;
  if (recipient) {
    waiting_.erase(*recipient);
    setReason(*recipient, words);
  }
  auto p = pending_.find(key);
  if (p != pending_.end()) {
    auto completer = p->second;
    pending_.erase(p);
    if (!completer.isCompleted()) completer.completeError(CarrierError(words));
  }
}

void HubCarrier::setReason(const std::string& id, const std::string& words) {
  if (!reasons_.contains(id)) reasonOrder_.push_back(id);
  reasons_[id] = words;
  while (reasons_.size() > kMaxReasons) {
    reasons_.erase(reasonOrder_.front());
    reasonOrder_.pop_front();
  }
}

std::optional<std::string> HubCarrier::reasonFor(const std::string& id) const {
  auto it = reasons_.find(id);
  return it == reasons_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void HubCarrier::moveNotice(const base::Json& m) {
  const std::string old = text(m, "moved");
  if (!Moves::take(m["move"], old)) return;
  waiting_.erase(old);
  setReason(old, kStartedOver);
}

void HubCarrier::directory(const base::Json& m) {
  const std::string dir = text(m, "dir");
  const std::string about = text(m, "about");
  const bool home =
      dir == "home" || dir == "home?" || (dir == "err" && (about == "home" || about == "home?"));
  (home ? homes_ : handles_).add(m);
}

bool HubCarrier::sayHandles(const base::Json& request) {
  if (!linkedAndSignedIn()) return false;
  sayJson(request);
  return true;
}

}  // namespace net
