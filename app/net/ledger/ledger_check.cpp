#include "app/net/ledger/ledger_check.h"

#include <glib.h>

#include <algorithm>

#include "base/main_loop.h"
#include "base/text.h"

namespace net {
namespace {

std::string tidyAddress(const std::string& address) {
  std::string text = base::asciiLower(base::trimmed(address));
  while (!text.empty() && text.back() == '/')
    text.pop_back();
  return text;
}

std::string hostOf(const std::string& address) {
  const std::string text(base::trimmed(address));
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  const char* host = g_uri_get_host(uri);
  std::string out = host ? base::asciiLower(host) : "";
  g_uri_unref(uri);
  return out;
}

bool siteHost(const std::string& host, const std::vector<std::string>& siteHosts) {
  if (host.empty()) return false;
  auto bare = [](const std::string& h) { return h.rfind("www.", 0) == 0 ? h.substr(4) : h; };
  return std::any_of(siteHosts.begin(), siteHosts.end(),
                     [&](const std::string& site) { return bare(base::asciiLower(site)) == bare(host); });
}

void dropOld(std::map<std::string, std::int64_t>& table, std::int64_t now) {
  std::erase_if(table, [now](const auto& item) { return now - item.second > LedgerCheck::hourMs - 1; });
}

bool told(const std::map<std::string, std::int64_t>& table, const std::string& node, std::int64_t now) {
  auto it = table.find(node);
  const std::int64_t at = it == table.end() ? -LedgerCheck::tellEveryMs : it->second;
  return now - at <= LedgerCheck::tellEveryMs - 1;
}

bool isInt(const base::OrderedJson& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number_integer();
}

Envelope ldg(base::OrderedJson body) {
  Envelope::Options o;
  o.ack = false;
  o.body = std::move(body);
  return Envelope("ldg", std::move(o));
}

}  // namespace

LedgerCheck::LedgerCheck(Switchboard& switchboard, Ledger& ledger, DirectLines& direct, PeerBook& peers,
                         std::string ownId, RelayOf relayOf, std::vector<std::string> siteHosts,
                         base::Clock& clock)
    : switchboard_(switchboard),
      ledger_(ledger),
      direct_(direct),
      peers_(peers),
      ownId_(std::move(ownId)),
      relayOf_(std::move(relayOf)),
      siteHosts_(std::move(siteHosts)),
      clock_(clock) {}

LedgerCheck::~LedgerCheck() {
  running_ = false;
}

bool LedgerCheck::goodId(const base::OrderedJson& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty() &&
         value.get_ref<const std::string&>().size() <= 32;
}

bool LedgerCheck::sameRelay(const std::string& a, const std::string& b,
                            const std::vector<std::string>& siteHosts) {
  if (tidyAddress(a) == tidyAddress(b)) return true;
  if (siteHost(hostOf(a), siteHosts)) return siteHost(hostOf(b), siteHosts);
  return false;
}

std::string LedgerCheck::kindOf(const Ledger& ledger, const std::string& friendId, std::int64_t at,
                                const std::string& said, const std::optional<std::string>& relayAddress,
                                bool same) {
  if (!relayAddress || !same || (said != "p" && said != "k") || ledger.unopenedNear(friendId, at))
    return "made";
  const bool connected = ledger.connectedAt(*relayAddress, at);
  if (said == "p") return connected ? "passed" : "made";
  if (connected) return "away";
  return ledger.restartedAfter(*relayAddress, at) ? "restart" : "made";
}

bool LedgerCheck::goneSign(const Session& theirs, std::int64_t to, std::int64_t offset, const Seen& mine,
                           std::int64_t now) {
  if (!theirs.up || !mine.up || !mine.watching || mine.present) return false;
  if (theirs.start + offset < 1 || to - theirs.start < 60'000) return false;
  if (to - theirs.heard > underWayMs || theirs.heard > to) return false;
  return now - mine.upAt >= 60'000;
}

void LedgerCheck::start() {
  if (running_) return;
  running_ = true;
  receivedSub_ = switchboard_.received().listen([this](const Received& r) { received(r); });
  linksSub_ = direct_.changes().listen([this](const int&) { linksChanged(); });
  routesChanged();
  linksChanged();
  roundSoon();
}

base::Task<void> LedgerCheck::stop() {
  if (!running_) co_return;
  running_ = false;
  receivedSub_.cancel();
  linksSub_.cancel();
  follow(nullptr);
  linkTimers_.clear();
  roundTimer_.cancel();
}

void LedgerCheck::routesChanged() {
  follow(relayOf_ ? relayOf_() : nullptr);
}

void LedgerCheck::follow(HubCarrier* carrier) {
  if (carrier == followed_) return;
  relayStateSub_.cancel();
  followed_ = carrier;
  if (carrier) relayStateSub_ = carrier->stateChanges().listen([this](const CarrierState&) { noteRelay(); });
  noteRelay();
}

void LedgerCheck::noteRelay() {
  if (followed_ && followed_->upAt() > 0)
    ledger_.relay(followed_->url(), followed_->upAt(), followed_->heardAt(), followed_->since());
}

void LedgerCheck::linksChanged() {
  if (!running_) return;
  std::set<std::string> current;
  try {
    for (const auto& line : direct_.links())
      if (line.account != ownId_) current.insert(line.account + " " + line.node);
  } catch (...) {
    current.clear();
  }
  const std::set<std::string> before = linkKeys_;
  linkKeys_ = current;
  for (const auto& key : current)
    if (!before.contains(key)) {
      const auto space = key.find(' ');
      compare(key.substr(0, space), key.substr(space + 1));
    }
  for (const auto& key : before)
    if (!current.contains(key)) linkTimers_.erase(key);
}

void LedgerCheck::compare(const std::string& friendId, const std::string& node) {
  const std::string key = friendId + " " + node;
  linkTimers_.erase(key);
  if (running_) {
    std::weak_ptr<void> alive = lifetime_.token();
    linkTimers_.emplace(key, base::Timer(
                                 compareEvery,
                                 [this, alive, key, friendId, node] {
                                   // Not inside the timer's own call: comparing replaces that timer.
                                   base::post([this, alive, key, friendId, node] {
                                     if (!alive.lock()) return;
                                     linkTimers_.erase(key);
                                     if (linkKeys_.contains(key)) compare(friendId, node);
                                   });
                                 },
                                 clock_));
  }
  const std::int64_t now = nowMs();
  dropOld(toldAt_, now);
  if (told(toldAt_, node, now)) return;
  std::shared_ptr<void> line = direct_.lineTo(friendId, node);
  const std::optional<Peer> peer = peers_.byId(friendId);
  if (!line || !peer || !peer->key || !direct_.mayLink(friendId)) return;
  toldAt_[node] = now;
  noteRelay();
  const base::OrderedJson summary = ledger_.summary(friendId);
  base::OrderedJson body = base::OrderedJson::object();
  body["t"] = "sum";
  body["w"] = summary["w"];
  body["s"] = summary["s"];
  body["g"] = summary["g"];
  if (followed_) {
    base::OrderedJson h = base::OrderedJson::object();
    h["u"] = followed_->url();
    // An invisible device does not say whether it is there.
    if (followed_->mode() != "invisible") h["up"] = followed_->state() == CarrierState::up;
    h["t"] = followed_->upAt();
    h["heard"] = followed_->heardAt();
    body["h"] = std::move(h);
  }
  quietly(switchboard_.sendOn(*peer, ldg(std::move(body)), std::move(line)));
}

std::vector<std::string> LedgerCheck::here() const {
  std::vector<std::string> out;
  if (!followed_ || followed_->state() != CarrierState::up) return out;
  for (const auto& id : followed_->here()) {
    if (id == ownId_ || !direct_.mayLink(id) || direct_.devicesOf(id).empty()) continue;
    out.push_back(id);
  }
  return out;
}

void LedgerCheck::roundSoon() {
  roundTimer_.cancel();
  if (!running_) return;
  const base::Millis every{direct_.neverIdles() ? 3'600'000 : 21'600'000};
  std::weak_ptr<void> alive = lifetime_.token();
  roundTimer_ = base::Timer(
      every,
      [this, alive] {
        base::post([this, alive] {
          if (!alive.lock()) return;
          roundTimer_.cancel();
          quietly(roundNow());
          roundSoon();
        });
      },
      clock_);
}

base::Task<void> LedgerCheck::roundNow() {
  co_await base::boundTo(lifetime_);
  // An open line to another account already compares; a round would only add meetings.
  if (!running_ || !direct_.on() || direct_.away() || direct_.linkedToSomeone()) co_return;
  const std::int64_t now = nowMs();
  std::vector<std::string> due;
  for (const auto& id : here())
    if (due.size() < friendsPerRound && now - ledger_.comparedWith(id) > 86'399'999) due.push_back(id);
  (void)co_await dial(std::move(due));
}

bool LedgerCheck::canCheckNow() const {
  return running_ && direct_.on() && nowMs() - checkedAt_ >= checkEveryMs;
}

base::Task<int> LedgerCheck::checkNow() {
  co_await base::boundTo(lifetime_);
  if (!canCheckNow()) co_return 0;
  checkedAt_ = nowMs();
  tell();
  std::vector<std::string> friends = here();
  if (friends.size() > friendsPerCheck) friends.resize(friendsPerCheck);
  co_return co_await dial(std::move(friends));
}

base::Task<int> LedgerCheck::dial(std::vector<std::string> friends) {
  co_await base::boundTo(lifetime_);
  if (friends.empty() || !direct_.on()) co_return 0;
  try {
    co_await direct_.up();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return 0;
  }
  const std::int64_t deadline = nowMs() + meetWithinMs;
  int asked = 0;
  for (const auto& friendId : friends) {
    const std::vector<std::string> devices = direct_.devicesOf(friendId);
    std::vector<std::string> linked;
    for (const auto& node : devices)
      if (direct_.lineTo(friendId, node)) linked.push_back(node);
    if (linked.empty()) {
      quietly(direct_.meet(friendId, deadline));
      for (const auto& node : devices)
        direct_.reach(node, friendId);
      ++asked;
    } else {
      for (const auto& node : linked)
        compare(friendId, node);
    }
  }
  co_return asked;
}

void LedgerCheck::received(const Received& r) {
  noteRelay();
  if (r.envelope.kind() != "ldg" || r.via != "p2p" || r.peer.id == ownId_ || !direct_.mayLink(r.peer.id))
    return;
  // Only a line that proved it leads to the sender speaks for it; a relay never does.
  const std::optional<DirectLine> line = r.arrived.link ? direct_.lineOf(r.arrived.link) : std::nullopt;
  if (!line || line->account != r.peer.id) return;
  const base::OrderedJson& body = r.envelope.body();
  if (!body.is_object() || !body.contains("t") || !body["t"].is_string()) return;
  const std::string t = body["t"].get<std::string>();
  if (t == "sum") return sum(r, r.peer.id, line->node, body);
  if (t == "dif") return dif(r, r.peer.id, body);
}

bool LedgerCheck::mayHave(std::map<std::string, std::vector<std::int64_t>>& table,
                          const std::string& friendId, std::size_t limit) {
  const std::int64_t now = nowMs();
  auto& times = table[friendId];
  std::erase_if(times, [now](std::int64_t t) { return now - t > hourMs - 1; });
  if (times.size() >= limit) return false;
  times.push_back(now);
  return true;
}

void LedgerCheck::sum(const Received& r, const std::string& friendId, const std::string& node,
                      const base::OrderedJson& body) {
  struct Entry {
    std::int64_t at;
    std::string id;
    std::string said;
  };
  const auto& w = body.contains("w") ? body["w"] : base::OrderedJson();
  if (!w.is_array() || w.size() != 2 || !w[0].is_number_integer() || !w[1].is_number_integer()) return;
  if (!body.contains("s") || !body["s"].is_array() || !body.contains("g") || !body["g"].is_array()) return;
  const auto& s = body["s"];
  const auto& g = body["g"];
  if (s.size() > mostItems || g.size() > mostItems) return;
  std::vector<Entry> entries;
  for (const auto& item : s) {
    if (!item.is_array() || item.size() != 3 || !goodId(item[0]) || !item[1].is_number_integer() ||
        !item[2].is_string())
      return;
    const std::string said = item[2].get<std::string>();
    if (said != "p" && said != "k" && said != "o") return;
    entries.push_back({item[1].get<std::int64_t>(), item[0].get<std::string>(), said});
  }
  for (const auto& id : g)
    if (!goodId(id)) return;
  const bool hasH = body.contains("h");
  if (hasH && !body["h"].is_object()) return;

  const std::int64_t now = nowMs();
  dropOld(takenAt_, now);
  if (told(takenAt_, node, now)) return;
  if (!mayHave(sumTimes_, friendId, mostSummaries)) return;
  takenAt_[node] = now;
  const std::int64_t to = w[1].get<std::int64_t>();
  const std::int64_t offset = now - to;
  if (offset > mostClockDifference || offset < -mostClockDifference) return;

  const std::optional<std::string> relayAddress =
      followed_ ? std::optional<std::string>(followed_->url()) : std::nullopt;
  const base::OrderedJson h = hasH ? body["h"] : base::OrderedJson::object();
  const bool same = relayAddress && h.contains("u") && h["u"].is_string() &&
                    sameRelay(*relayAddress, h["u"].get<std::string>(), siteHosts_);
  noteRelay();
  const std::optional<std::int64_t> horizon = ledger_.horizon(friendId);
  std::set<std::string> gotIds;
  for (const auto& got : ledger_.gotFrom(friendId))
    gotIds.insert(got.id);
  std::int64_t matched = 0;
  std::vector<std::string> want;
  std::vector<LedgerWrong> wrongs;
  for (const auto& e : entries) {
    if (e.at > to - underWayMs || !horizon || e.at + offset < *horizon) continue;
    if (ledger_.wasMissing(friendId, e.id)) continue;
    if (!gotIds.contains(e.id)) {
      ledger_.putMissing(friendId, e.id, kindOf(ledger_, friendId, e.at + offset, e.said, relayAddress, same),
                         relayAddress.value_or(""));
      want.push_back(e.id);
    } else if (ledger_.matchGot(friendId, e.id)) {
      ++matched;
    }
  }
  for (const auto& item : g) {
    const std::string id = item.get<std::string>();
    const auto [answeredNow, matchedNow] = ledger_.matchSent(friendId, id);
    if (matchedNow) ++matched;
    if (answeredNow) switchboard_.answeredBy(friendId, id);
  }

  bool sign = false;
  if (same && followed_ && h.contains("up") && h["up"] == true && isInt(h, "t") && isInt(h, "heard")) {
    const Session theirs{true, h["t"].get<std::int64_t>(), h["heard"].get<std::int64_t>()};
    const Seen mine{followed_->state() == CarrierState::up, followed_->watching(friendId),
                    followed_->here().contains(friendId), followed_->upAt()};
    sign = goneSign(theirs, to, offset, mine, now);
  }
  int& signs = goneSigns_[friendId];
  signs = sign ? signs + 1 : 0;
  const auto goneBefore = goneAt_.find(friendId);
  if (signs > 1 && now - (goneBefore == goneAt_.end() ? 0 : goneBefore->second) > goneEveryMs - 1) {
    goneAt_[friendId] = now;
    signs = 0;
    LedgerWrong wrong;
    wrong.kind = LedgerWrongKind::gone;
    wrong.at = now;
    wrong.friendId = friendId;
    wrongs.push_back(wrong);
  }
  if (relayAddress) ledger_.checked(*relayAddress, friendId, node, matched, wrongs);
  if (!running_) return;
  tell();
  if (!want.empty()) {
    if (want.size() > mostWanted) want.resize(mostWanted);
    base::OrderedJson ask = base::OrderedJson::object();
    ask["t"] = "dif";
    ask["want"] = want;
    Switchboard::SendOptions options;
    options.answering = r.arrived;
    quietly(switchboard_.send(r.peer, ldg(std::move(ask)), std::move(options)));
  }
  compare(friendId, node);
}

void LedgerCheck::dif(const Received& r, const std::string& friendId, const base::OrderedJson& body) {
  if (!body.contains("want") || !body["want"].is_array() || body["want"].size() > mostWanted) return;
  for (const auto& id : body["want"])
    if (!goodId(id)) return;
  if (!mayHave(difTimes_, friendId, mostRequests)) return;
  std::set<std::string> sentIds;
  for (const auto& sent : ledger_.sentTo(friendId))
    sentIds.insert(sent.id);
  std::set<std::string> seen;
  std::vector<Envelope> kept;
  for (const auto& item : body["want"]) {
    const std::string id = item.get<std::string>();
    if (!seen.insert(id).second || !sentIds.contains(id)) continue;
    std::optional<Envelope> envelope = switchboard_.held(friendId, id);
    for (std::size_t i = 0; !envelope && i < holders.size(); ++i) {
      try {
        envelope = holders[i](friendId, id);
      } catch (...) {
        envelope.reset();
      }
    }
    if (!envelope || envelope->id() != id) continue;
    if (!mayHave(resendTimes_, friendId, mostResends)) break;
    kept.push_back(*envelope);
  }
  if (kept.empty()) return;
  quietly(resend(r.peer, r.arrived, std::move(kept)));
}

base::Task<void> LedgerCheck::resend(Peer peer, Arrived arrival, std::vector<Envelope> envelopes) {
  co_await base::boundTo(lifetime_);
  for (auto& envelope : envelopes) {
    try {
      Switchboard::SendOptions options;
      options.answering = arrival;
      (void)co_await switchboard_.send(peer, envelope, std::move(options));
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
}

}  // namespace net
