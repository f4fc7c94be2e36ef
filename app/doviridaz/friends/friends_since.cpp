// Catch-up between own devices: the requests of a device that was away, and the accepting and scheduling
// of its siblings' requests.
#include <algorithm>
#include <cmath>

#include "app/doviridaz/friends/body_fields.h"
#include "app/doviridaz/friends/friends.h"
#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"

namespace doviridaz {

using net::Delivery;
using net::Envelope;

namespace {

constexpr const char* kAsks = "since_asks";
constexpr const char* kLast = "since_last";
constexpr const char* kBy = "since_by";
constexpr const char* kReset = "since_reset";
constexpr const char* kAgain = "since_again";
constexpr const char* kDone = "since_done";
const std::vector<std::string> kStates = {"sent", "kept", "got", "end"};

using body::integerOf;
using body::number;
using body::textAt;

int rank(const std::string& state) {
  auto it = std::find(kStates.begin(), kStates.end(), state);
  return it == kStates.end() ? 0 : static_cast<int>(it - kStates.begin());
}

}  // namespace

base::OrderedJson Friends::Asking::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["n"] = nonce;
  out["e"] = envelopeId;
  out["at"] = at;
  out["s"] = since;
  if (!by.empty()) {
    base::OrderedJson b = base::OrderedJson::object();
    for (const auto& [device, t] : by)
      b[device] = t;
    out["by"] = b;
  }
  if (again) out["g"] = 1;
  if (inTurn) out["b"] = 1;
  if (!relay.empty()) out["r"] = relay;
  out["st"] = state;
  return out;
}

std::shared_ptr<Friends::Asking> Friends::Asking::fromJson(const base::Json& value) {
  if (!value.is_object()) return nullptr;
  const std::string nonce = textAt(value, "n");
  const auto at = number(value, "at");
  const auto since = number(value, "s");
  if (nonce.empty() || !value.contains("e") || !value["e"].is_string() || !at || !since) return nullptr;
  auto asking = std::make_shared<Asking>();
  asking->nonce = nonce;
  asking->envelopeId = value["e"].get<std::string>();
  asking->at = *at;
  asking->since = *since;
  if (auto by = value.find("by"); by != value.end() && by->is_object())
    for (const auto& [device, t] : by->items())
      if (t.is_number()) asking->by[device] = static_cast<std::int64_t>(t.get<double>());
  asking->again = number(value, "g") == 1;
  asking->inTurn = number(value, "b") == 1;
  asking->relay = textAt(value, "r");
  const std::string state = textAt(value, "st");
  asking->state = std::find(kStates.begin(), kStates.end(), state) != kStates.end() ? state : "sent";
  return asking;
}

void Friends::keepAskings() {
  if (!settings_) return;
  if (askings_.empty()) {
    settings_->keep(kAsks, "");
    return;
  }
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& a : askings_)
    list.push_back(a->toJson());
  settings_->keep(kAsks, list.dump());
}

void Friends::loadSince() {
  for (auto& a : askings_)
    a->quietTimer.cancel();
  askings_.clear();
  const std::int64_t now = clock_.epochMs();
  if (auto parsed = base::parseJson(choice(kAsks, "")); parsed && parsed->is_array()) {
    for (const auto& value : *parsed) {
      auto asking = Asking::fromJson(value);
      if (!asking || now - asking->at >= 3'024'000'000LL) continue;
      if (askingOf(asking->nonce)) continue;
      askings_.push_back(asking);
    }
  }
  sinceDone_.clear();
  const std::string done = choice(kDone, "");
  std::size_t from = 0;
  while (from <= done.size()) {
    const auto comma = std::min(done.find(',', from), done.size());
    if (comma > from) sinceDone_.push_back(done.substr(from, comma - from));
    from = comma + 1;
  }
  if (choice(kAgain, "") == "1") again_ = true;
}

std::map<std::string, std::int64_t> Friends::sinceBy() const {
  std::map<std::string, std::int64_t> out;
  auto parsed = base::parseJson(choice(kBy, ""));
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& [device, t] : parsed->items())
    if (t.is_number() && t.get<double>() > 0) out[device] = static_cast<std::int64_t>(t.get<double>());
  return out;
}

std::shared_ptr<Friends::Asking> Friends::askingOf(const std::string& nonce) const {
  for (const auto& a : askings_)
    if (a->nonce == nonce) return a;
  return nullptr;
}

bool Friends::raiseState(Asking& asking, const std::string& state) {
  if (rank(state) <= rank(asking.state)) return false;
  asking.state = state;
  return true;
}

base::Task<Delivery> Friends::sendAsking(std::shared_ptr<Asking> asking, std::string device) {
  base::OrderedJson body = base::OrderedJson::object();
  body["n"] = asking->nonce;
  body["d"] = device;
  body["s"] = asking->since;
  body["v"] = 2;
  body["s0"] = asking->at - monthMs;
  if (!asking->by.empty()) {
    base::OrderedJson by = base::OrderedJson::object();
    for (const auto& [d, t] : asking->by)
      by[d] = t;
    body["by"] = by;
  }
  if (asking->again) body["g"] = 1;
  if (asking->inTurn) body["b"] = 1;
  Envelope::Options o;
  o.body = std::move(body);
  o.id = asking->envelopeId;
  o.at = asking->at;
  const Envelope envelope("mine-since", std::move(o));
  co_return co_await port_->sendMine(envelope, "kept", true, true);
}

base::Task<void> Friends::askSince(bool force, bool inTurn) {
  co_await base::boundTo(lifetime_);
  const auto here = port_->thisDevice();
  if (!started_ || !port_->internet() || askingBusy_ || !here) co_return;
  const std::int64_t now = clock_.epochMs();
  if (!force && !again_ && now - askedAt_ < sinceEveryMs) {
    if (hubChanged_ && !sinceTimer_.isActive()) {
      sinceTimer_ = base::Timer(
          base::Millis(askedAt_ - now + sinceEveryMs + 1), [this] { askSince(false, false).whenDone([] {}); },
          clock_);
    }
    co_return;
  }
  if (!force && !again_ && !hubChanged_ && askingNow_ && askingNow_->state == "kept" &&
      askingNow_->relay == port_->relayAddress() && now - askingNow_->at < 21'600'000) {
    co_return;
  }
  const bool again = again_;
  if (again && settings_) {
    settings_->keep(kLast, "");
    settings_->keep(kBy, "");
    settings_->keep(kReset, std::to_string(now));
  }
  const std::int64_t last = integerOf(choice(kLast, ""));
  const std::int64_t since = last < 1 ? now - monthMs : std::max(last - 120'000, now - monthMs);
  auto asking = std::make_shared<Asking>();
  asking->nonce = base::toBase64Url(net::NetCrypto::randomBytes(12));
  asking->envelopeId = Envelope::newId();
  asking->at = now;
  asking->since = since;
  asking->by = sinceBy();
  asking->again = again;
  asking->inTurn = inTurn;
  asking->relay = port_->relayAddress();
  askedAt_ = now;
  askingBusy_ = true;
  askings_.push_back(asking);
  Delivery delivery{asking->envelopeId, std::nullopt, std::nullopt, false, {}};
  try {
    delivery = co_await sendAsking(asking, here->first);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    delivery = Delivery{asking->envelopeId, std::nullopt, std::nullopt, false, {}};
  }
  askingBusy_ = false;
  if (!started_) co_return;
  if (!delivery.via) {
    std::erase(askings_, asking);
    askedAt_ = 0;
    co_return;
  }
  raiseState(*asking, delivery.acked ? "got" : delivery.handed == net::Handed::held ? "kept" : "sent");
  asking->sends = 1;
  asking->nextAt = now + resendAfter(1).count();
  askingNow_ = asking;
  hubChanged_ = false;
  sinceTimer_.cancel();
  while (askings_.size() > maxAskings) {
    askings_.front()->quietTimer.cancel();
    askings_.erase(askings_.begin());
  }
  keepAskings();
  watchOut();
  if (again) {
    again_ = false;
    if (settings_) settings_->keep(kAgain, "");
  } else if (again_) {
    co_await askSince(true, false);
  }
}

base::Task<void> Friends::askingAgain(bool all, bool kept) {
  co_await base::boundTo(lifetime_);
  auto asking = askingNow_;
  const auto here = port_->thisDevice();
  if (!asking || !here || askingBusy_ || !started_ || !port_->internet()) co_return;
  if ((asking->sends > 3 || asking->state != "sent") && !(kept && asking->state == "kept")) co_return;
  const std::int64_t now = clock_.epochMs();
  if (!all && now < asking->nextAt && !(kept && asking->sends == 1)) co_return;
  asking->sends += 1;
  asking->nextAt = now + resendAfter(asking->sends).count();
  askingBusy_ = true;
  try {
    const Delivery delivery = co_await sendAsking(asking, here->first);
    const std::string reached = delivery.acked                         ? "got"
                                : delivery.handed == net::Handed::held ? "kept"
                                                                       : "sent";
    if (delivery.via) raiseState(*asking, reached);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
  askingBusy_ = false;
  if (started_) {
    keepAskings();
    watchOut();
  }
}

void Friends::askingStep() {
  auto asking = askingNow_;
  if (!asking || askingBusy_) return;
  if (asking->state == "sent") {
    askingAgain(false, false).whenDone([] {});
  } else if (asking->state == "got" && gotForced_ == 0 &&
             clock_.epochMs() - std::max(asking->at, asking->heardAt) > 149'999) {
    ++gotForced_;
    askSince(true, false).whenDone([] {});
  }
}

base::Task<void> Friends::sinceAsked(Envelope envelope, std::string hub, std::string route, bool more) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) co_return;
  const std::string nonce = textAt(*body, "n");
  const std::string device = textAt(*body, "d");
  const auto asked = number(*body, "s");
  const auto here = port_->thisDevice();
  if (hub.empty() || nonce.empty() || device.empty() || !asked || !here) co_return;
  if (device == here->first || askingOf(nonce)) co_return;
  askingAgain(false, true).whenDone([] {});
  if (!more && number(*body, "b") != 1) askSince(false, true).whenDone([] {});
  const std::int64_t now = clock_.epochMs();
  const bool v2 = number(*body, "v").value_or(0) >= 2;
  std::int64_t since = *asked;
  if (v2) {
    since = number(*body, "s0").value_or(*asked);
    if (auto by = body->find("by"); by != body->end() && by->is_object()) {
      const auto mine = number(*by, here->first.c_str());
      if (mine && *mine <= now + 120'000) since = *mine;
    }
  }
  if (more) {
    const auto to = textAt(*body, "to");
    const auto u = number(*body, "u");
    const auto k = number(*body, "k");
    if (!v2 || to != here->first || !u || !k || *k < 1 || *k >= maxRounds) co_return;
    const std::string done = nonce + "|" + std::to_string(*k);
    if (std::find(sinceDone_.begin(), sinceDone_.end(), done) != sinceDone_.end()) co_return;
    auto record = moreRounds_.find(nonce);
    if (record == moreRounds_.end() || record->second.device != device || record->second.hub != hub ||
        record->second.k != *k || record->second.u != *u || now - record->second.at > 1'800'000) {
      co_return;
    }
    Ask ask;
    ask.nonce = nonce;
    ask.device = device;
    ask.hub = hub;
    ask.since = since;
    ask.before = *u;
    ask.round = static_cast<int>(*k);
    ask.v2 = true;
    ask.askedAt = envelope.at();
    ask.firstAt = ask.lastAt = now;
    ask.route = route;
    co_await answerSince(ask);
    co_return;
  }
  if (std::find(sinceDone_.begin(), sinceDone_.end(), nonce) != sinceDone_.end()) co_return;
  const std::string key = device + "|" + hub;
  Ask ask;
  ask.nonce = nonce;
  ask.device = device;
  ask.hub = hub;
  ask.since = since;
  ask.v2 = v2;
  ask.again = number(*body, "g") == 1;
  ask.askedAt = envelope.at();
  ask.firstAt = now;
  ask.lastAt = now;
  ask.route = route;
  if (auto held = asks_.find(key); held != asks_.end()) {
    const Ask& was = held->second;
    if (envelope.at() < was.askedAt) {
      ask.nonce = was.nonce;
      ask.v2 = was.v2;
      ask.route = was.route;
      ask.askedAt = was.askedAt;
    }
    ask.since = std::min(ask.since, was.since);
    ask.again = ask.again || was.again;
    ask.firstAt = was.firstAt;
  }
  asks_[key] = ask;
  sinceRun(key);
}

void Friends::sinceRun(const std::string& key) {
  auto it = asks_.find(key);
  if (it == asks_.end() || !started_) return;
  if (answering_.contains("since " + key)) return;
  Ask ask = it->second;
  const std::int64_t now = clock_.epochMs();
  std::int64_t notBefore = 0;
  auto last = lastAnswers_.find(ask.device);
  if (last != lastAnswers_.end() && now - last->second.at < sinceAnswerEveryMs) {
    const LastAnswer& l = last->second;
    if (ask.again) {
      notBefore = now - l.againAt < sinceAnswerEveryMs ? l.againAt + sinceAnswerEveryMs : 0;
    } else if (ask.v2 && l.whole && ask.since >= l.from && ask.askedAt <= l.asked) {
      asks_.erase(it);
      return;
    } else {
      notBefore = l.at + sinceAnswerEveryMs;
    }
  }
  notBefore = std::max(notBefore, std::min(ask.lastAt + sinceSettleMs, ask.firstAt + 3'000));
  if (now < notBefore) {
    askTimers_[key] = base::Timer(
        base::Millis(notBefore - now + 1),
        [this, key] {
          askTimers_.erase(key);
          sinceRun(key);
        },
        clock_);
    return;
  }
  asks_.erase(it);
  askTimers_.erase(key);
  if (last != lastAnswers_.end() && !ask.v2 && !last->second.v2 && now - last->second.at < 240'000)
    ask.since = std::min(ask.since, last->second.from);
  answerSince(ask).whenDone([this, key] { sinceRun(key); });
}

base::Task<void> Friends::takeEnd(Envelope envelope, std::string route) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) co_return;
  auto asking = askingOf(textAt(*body, "n"));
  const auto e = number(*body, "e");
  if (!asking || (e != 1 && e != 2)) co_return;
  const int round = static_cast<int>(std::clamp<std::int64_t>(number(*body, "k").value_or(0), -1, 1'000));
  co_await sinceEnded(asking, textAt(*body, "d"), round, *body, route);
}

base::Task<void> Friends::sinceEnded(std::shared_ptr<Asking> asking, std::string device, int round,
                                     base::Json body, std::string route) {
  co_await base::boundTo(lifetime_);
  const std::string key = device + "|" + std::to_string(round);
  auto expected = asking->nextRound.find(device);
  if (device.empty() || round != (expected == asking->nextRound.end() ? 0 : expected->second) ||
      asking->wholeFrom.contains(device) || asking->ending.contains(key)) {
    co_return;
  }
  asking->ending.insert(key);
  struct Leave {
    std::shared_ptr<Asking> asking;
    std::string key;
    ~Leave() { asking->ending.erase(key); }
  } leave{asking, key};
  const int c = static_cast<int>(std::clamp<std::int64_t>(number(body, "c").value_or(0), 0, 1'000'000));
  if (round == 0) {
    const auto t = number(body, "t");
    if (t && *t > 0) asking->answerTimes[device] = *t;
  }
  if (raiseState(*asking, "got")) keepAskings();
  asking->heardAt = clock_.epochMs();
  const base::Millis partWait(300);
  for (int i = 0; i < 10 && asking->partsIn[key] < c; ++i)
    co_await base::sleep(partWait, clock_);
  const auto keeping = asking->keeping;
  for (const auto& k : keeping) {
    try {
      co_await k;
    } catch (const std::exception&) {
    }
  }
  if (!started_ || !askingOf(asking->nonce)) co_return;
  if (asking->partsIn[key] < c || asking->failedKeeps.contains(key)) {
    sinceShort();
    co_return;
  }
  if (number(body, "e") == 2) {
    const auto u = number(body, "u");
    const auto here = port_->thisDevice();
    if (!u || round + 1 >= maxRounds || !here) {
      sinceShort();
      co_return;
    }
    asking->nextRound[device] = round + 1;
    base::OrderedJson more = base::OrderedJson::object();
    more["n"] = asking->nonce;
    more["d"] = here->first;
    more["to"] = device;
    more["k"] = round + 1;
    more["u"] = *u;
    more["v"] = 2;
    more["s"] = asking->since;
    more["s0"] = asking->at - monthMs;
    if (!asking->by.empty()) {
      base::OrderedJson by = base::OrderedJson::object();
      for (const auto& [d, t] : asking->by)
        by[d] = t;
      more["by"] = by;
    }
    Envelope::Options o;
    o.body = std::move(more);
    const Envelope envelope("mine-more", std::move(o));
    const bool own = route == "own" || route == "own-live";
    bool took = false;
    try {
      const std::string tag = own ? "live" : "";
      const bool relay = !own;
      const Delivery delivery = co_await port_->sendMine(envelope, tag, true, relay);
      took = delivery.via.has_value();
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
    }
    if (!took) sinceShort();
    co_return;
  }
  asking->wholeFrom.insert(device);
  sinceWhole(*asking, device);
}

void Friends::sinceWhole(Asking& asking, std::optional<std::string> device) {
  raiseState(asking, "end");
  if (settings_ && asking.at >= integerOf(choice(kReset, ""))) {
    if (device) {
      auto t = asking.answerTimes.find(*device);
      auto by = sinceBy();
      auto sent = asking.by.find(*device);
      auto held = by.find(*device);
      const bool moves = t != asking.answerTimes.end() && (held == by.end() ? 0 : held->second) < t->second &&
                         (sent == asking.by.end() || (held != by.end() && held->second >= sent->second));
      if (moves) {
        by[*device] = t->second;
        std::vector<std::pair<std::string, std::int64_t>> largest(by.begin(), by.end());
        std::stable_sort(largest.begin(), largest.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        if (largest.size() > 24) largest.resize(24);
        base::OrderedJson out = base::OrderedJson::object();
        for (const auto& [d, v] : largest)
          out[d] = v;
        settings_->keep(kBy, out.dump());
      }
    }
    const std::int64_t last = integerOf(choice(kLast, ""));
    if (last < asking.at) {
      const std::int64_t now = clock_.epochMs();
      const std::int64_t floor = now - monthMs;
      const std::int64_t start = last < 1 ? floor : std::max(last - 120'000, floor);
      if (start >= asking.since) settings_->keep(kLast, std::to_string(asking.at));
    }
  }
  keepAskings();
  watchOut();
}

void Friends::sinceShort() {
  if (!started_ || shortTries_ >= 3) return;
  ++shortTries_;
  sinceTimer_ = base::Timer(
      base::Millis(125'000), [this] { askSince(true, false).whenDone([] {}); }, clock_);
}

void Friends::sinceDid(const std::string& done) {
  sinceDone_.push_back(done);
  while (sinceDone_.size() > 64)
    sinceDone_.pop_front();
  if (!settings_) return;
  std::string joined;
  for (const auto& d : sinceDone_)
    joined += (joined.empty() ? "" : ",") + d;
  settings_->keep(kDone, joined);
}

void Friends::againLater() {
  again_ = true;
  if (settings_) settings_->keep(kAgain, "1");
}

void Friends::catchUpAgain() {
  againLater();
  if (started_) askSince(true, false).whenDone([] {});
}

void Friends::nowOfAccount() {
  againLater();
  if (!started_) return;
  askHistory().whenDone([] {});
  askSince(true, false).whenDone([] {});
}

}  // namespace doviridaz
