// Stored friend conversations between own devices: answering catch-up rounds, taking their parts, and the
// one-time history transfer.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/doviridaz/friends/body_fields.h"
#include "app/doviridaz/friends/friends.h"
#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"
#include "base/text.h"

namespace doviridaz {

using net::Delivery;
using net::Envelope;

namespace {

using body::integerOf;
using body::number;
using body::textAt;

std::optional<std::int64_t> readAtOf(const base::Json& body) {
  const auto ra = number(body, "ra");
  if (ra && *ra >= 0) return ra;
  return std::nullopt;
}

std::string today(std::int64_t epochMs) {
  const std::time_t t = static_cast<std::time_t>(epochMs / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char out[16];
  std::strftime(out, sizeof out, "%Y-%m-%d", &local);
  return out;
}

}  // namespace

base::Millis Friends::historyBackoff(int tries) {
  const int n = std::clamp(tries, 0, 11);
  const std::int64_t ms = std::min<std::int64_t>(30'000LL << n, 43'200'000);
  return base::Millis(ms);
}

base::Task<std::optional<std::map<std::string, std::int64_t>>> Friends::marksHere() {
  try {
    base::Task<std::optional<std::map<std::string, std::int64_t>>> asking = port_->readMarks();
    co_return co_await asking;
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Task<std::optional<std::string>> Friends::vouched(std::string device, std::string hub) {
  const std::string key = device + "|" + hub;
  const std::int64_t now = clock_.epochMs();
  if (auto it = vouchCache_.find(key); it != vouchCache_.end() && now - it->second.first < 600'000)
    co_return it->second.second;
  auto name = co_await port_->vouch(device, hub);
  if (!name) co_return std::nullopt;
  if (vouchCache_.size() >= 32) vouchCache_.clear();
  vouchCache_[key] = {now, *name};
  co_return name;
}

base::Task<int> Friends::sendPart(base::OrderedJson body, bool relay, std::string tag, std::string kind) {
  co_await base::boundTo(lifetime_);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    Envelope::Options o;
    o.body = body;
    const Envelope envelope(kind, std::move(o));
    try {
      const Delivery delivery = co_await port_->sendMine(envelope, tag, false, relay);
      if (delivery.via) co_return delivery.acked || delivery.handed == net::Handed::held ? 2 : 1;
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
    }
    const base::Millis wait(300 * attempt);
    co_await base::sleep(wait, clock_);
  }
  co_return 0;
}

base::Task<void> Friends::answerSince(Ask ask) {
  co_await base::boundTo(lifetime_);
  const auto here = port_->thisDevice();
  if (!here) co_return;
  const std::string runKey = ask.round == 0 ? "since " + ask.device + "|" + ask.hub
                                            : "more " + ask.nonce + " " + std::to_string(ask.round);
  if (answering_.contains(runKey)) co_return;
  answering_.insert(runKey);
  struct Leave {
    std::set<std::string>& set;
    std::string key;
    ~Leave() { set.erase(key); }
  } leave{answering_, runKey};
  const auto name = co_await vouched(ask.device, ask.hub);
  if (!name) co_return;
  const std::int64_t now = clock_.epochMs();
  if (ask.round == 0) {
    LastAnswer record;
    auto previous = lastAnswers_.find(ask.device);
    record.againAt = ask.again ? now : previous != lastAnswers_.end() ? previous->second.againAt : 0;
    record.asked = ask.askedAt;
    record.at = now;
    record.from = ask.since;
    record.v2 = ask.v2;
    lastAnswers_[ask.device] = record;
  }
  std::vector<PastConversation> rows;
  try {
    const std::optional<std::int64_t> since = ask.since;
    rows = co_await port_->history(since, ask.before);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    co_return;
  }
  const auto marks = co_await marksHere();
  const bool own = ask.route == "own" || ask.route == "own-live";
  const std::string tag = own ? (ask.round == 0 ? "kept" : "live") : "";
  const bool relay = !own;
  if (ask.round == 0) {
    auto all = allMarks();
    all.whenDone([this, all, tag, relay] {
      if (all.hasError()) return;
      sendMarks(all.result(), tag, relay, false).whenDone([] {});
    });
  }
  base::OrderedJson base = base::OrderedJson::object();
  base["n"] = ask.nonce;
  base["d"] = here->first;
  base["k"] = ask.round;
  const PastRound round = history::roundOf(rows, marks, base);
  base::OrderedJson end = base::OrderedJson::object();
  end["n"] = ask.nonce;
  end["e"] = round.more ? 2 : 1;
  end["c"] = round.parts.size();
  end["d"] = here->first;
  end["t"] = now - 120'000;
  end["k"] = ask.round;
  if (round.more) end["u"] = round.bound;
  bool whole = true;
  std::vector<std::pair<base::OrderedJson, std::string>> items;
  for (const auto& part : round.parts)
    items.emplace_back(part, "mine-past");
  items.emplace_back(end, "mine-end");
  for (const auto& [item, kind] : items) {
    const int sent = co_await sendPart(item, relay, tag, kind);
    if (!started_ || sent == 0) co_return;
    if (sent == 1) whole = false;
    co_await base::sleep(historyPace, clock_);
  }
  sinceDid(ask.round == 0 ? ask.nonce : ask.nonce + "|" + std::to_string(ask.round));
  if (round.more) {
    std::erase_if(moreRounds_, [&](const auto& r) { return now - r.second.at > 1'800'000; });
    moreRounds_[ask.nonce] = MoreRound{now, ask.device, ask.hub, ask.round + 1, round.bound};
  } else {
    moreRounds_.erase(ask.nonce);
  }
  if (ask.round == 0) {
    auto record = lastAnswers_.find(ask.device);
    if (record != lastAnswers_.end() && record->second.at == now) record->second.whole = whole;
  }
}

base::Task<void> Friends::takeHistory(Envelope envelope) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) co_return;
  const std::string n = textAt(*body, "n");
  if (auto asking = askingOf(n)) {
    co_await takeSince(asking, *body);
    co_return;
  }
  if (n.empty() || n != myAsking()) co_return;
  const auto e = number(*body, "e");
  if (e == 1 || e == 2) {
    const auto c = number(*body, "c");
    const bool done = (c && *c > 0) || (!body->contains("c") && historyParts_ > 0);
    if (const auto here = port_->thisDevice()) {
      base::OrderedJson got{{"n", myAsking()}, {"d", here->first}};
      Envelope::Options o;
      o.body = std::move(got);
      port_->sendMine(Envelope("mine-got", std::move(o)), "kept", true, true).whenDone([] {});
    }
    if (!settings_) co_return;
    if (e == 2) settings_->set("history_partial", "on");
    if (done) {
      settings_->set("history_done", "on");
      co_return;
    }
    const std::string d = textAt(*body, "d");
    if (d.empty()) co_return;
    std::set<std::string> empty;
    const std::string kept = choice("history_empty", "");
    std::size_t from = 0;
    while (from <= kept.size()) {
      const auto comma = std::min(kept.find(',', from), kept.size());
      if (comma > from) empty.insert(kept.substr(from, comma - from));
      from = comma + 1;
    }
    empty.insert(d);
    std::string joined;
    for (const auto& id : empty)
      joined += (joined.empty() ? "" : ",") + id;
    settings_->set("history_empty", joined);
    try {
      const auto listed = co_await port_->listedDevices();
      const auto here = port_->thisDevice();
      if (!listed || !here) co_return;
      const bool all = std::all_of(listed->begin(), listed->end(), [&](const std::string& id) {
        return id == here->first || empty.contains(id);
      });
      if (all) settings_->set("history_done", "on");
    } catch (const base::Cancelled&) {
      throw;
    } catch (const std::exception&) {
    }
    co_return;
  }
  const std::string address = textAt(*body, "a");
  auto r = body->find("r");
  if (!address.starts_with("@") || r == body->end() || !r->is_array()) co_return;
  if (++historyParts_ > 120) co_return;
  auto& already = historyRows_[address];
  if (already >= 300) co_return;
  auto rows = history::rowsIn(*r, static_cast<std::size_t>(300 - already));
  if (rows.empty()) co_return;
  already += static_cast<std::int64_t>(rows.size());
  try {
    co_await port_->keepHistory(address, std::move(rows), readAtOf(*body));
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
}

base::Task<void> Friends::takeSince(std::shared_ptr<Asking> asking, base::Json body) {
  co_await base::boundTo(lifetime_);
  const std::string device = textAt(body, "d");
  const auto k = number(body, "k").value_or(0);
  const std::string address = textAt(body, "a");
  auto r = body.find("r");
  if (!address.starts_with("@") || r == body.end() || !r->is_array()) co_return;
  if (++asking->partsTaken > 5'120) co_return;
  const std::string roundKey = device + "|" + std::to_string(k);
  asking->partsIn[roundKey] += 1;
  asking->heardAt = clock_.epochMs();
  if (raiseState(*asking, "got")) keepAskings();
  if (device.empty()) {
    std::weak_ptr<Asking> weak = asking;
    asking->quietTimer = base::Timer(
        sinceQuiet,
        [this, weak] {
          auto a = weak.lock();
          if (a && started_ && askingOf(a->nonce)) sinceWhole(*a, std::nullopt);
        },
        clock_);
  }
  auto& already = asking->rowsTaken[address];
  if (144'000 - already <= 0) co_return;
  auto rows = history::rowsIn(*r, static_cast<std::size_t>(144'000 - already));
  if (rows.empty()) co_return;
  already += static_cast<std::int64_t>(rows.size());
  auto keeping = keepPast(address, std::move(rows), readAtOf(body));
  asking->keeping.push_back(keeping);
  try {
    co_await keeping;
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    asking->failedKeeps.insert(roundKey);
  }
  std::erase_if(asking->keeping, [](const base::Task<void>& t) { return t.isDone(); });
}

base::Task<void> Friends::keepPast(std::string address, std::vector<PastRow> rows,
                                   std::optional<std::int64_t> readAt) {
  for (std::size_t from = 0; from < rows.size(); from += 300) {
    const std::size_t to = std::min(rows.size(), from + 300);
    std::vector<PastRow> slice(rows.begin() + static_cast<std::ptrdiff_t>(from),
                               rows.begin() + static_cast<std::ptrdiff_t>(to));
    co_await port_->keepHistory(address, std::move(slice), readAt);
  }
}

std::string Friends::myAsking() {
  const std::string kept = choice("history_n", "");
  if (!kept.empty()) return kept;
  if (!settings_) {
    if (!nonce_) nonce_ = base::toBase64Url(net::NetCrypto::randomBytes(12));
    return *nonce_;
  }
  const std::string fresh = base::toBase64Url(net::NetCrypto::randomBytes(12));
  settings_->set("history_n", fresh);
  return fresh;
}

base::Task<void> Friends::askHistory() {
  co_await base::boundTo(lifetime_);
  const auto here = port_->thisDevice();
  if (historyAsked_ || !started_ || !port_->internet() || choice("history_done", "") == "on" || !here)
    co_return;
  const std::int64_t tries = integerOf(choice("history_tries", ""));
  const std::int64_t last = integerOf(choice("history_last", ""));
  const std::int64_t now = clock_.epochMs();
  if (last >= 1 && now - last < historyBackoff(static_cast<int>(tries - 1)).count()) co_return;
  historyAsked_ = true;
  base::OrderedJson body{{"n", myAsking()}, {"d", here->first}};
  Envelope::Options o;
  o.body = std::move(body);
  const Envelope envelope("mine-ask", std::move(o));
  try {
    const Delivery delivery = co_await port_->sendMine(envelope, "kept", true, true);
    if (delivery.via) {
      if (settings_) {
        settings_->set("history_tries", std::to_string(tries + 1));
        settings_->set("history_last", std::to_string(now));
      }
      co_return;
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
  }
  historyAsked_ = false;
}

base::Json Friends::answered() const {
  auto parsed = base::parseJson(choice("history_answered", "{}"));
  base::Json out = base::Json::object();
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& [device, value] : parsed->items())
    if (value.is_object()) out[device] = value;
  return out;
}

base::Task<void> Friends::answerHistory(Envelope envelope, std::string hub, std::string route) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object()) co_return;
  const std::string n = textAt(*body, "n");
  const std::string d = textAt(*body, "d");
  const auto here = port_->thisDevice();
  if (hub.empty() || n.empty() || n == myAsking() || d.empty() || !here || d == here->first) co_return;
  const base::Json all = answered();
  const std::int64_t now = clock_.epochMs();
  if (all.contains(d)) {
    const base::Json& was = all[d];
    if (was.value("got", false) == true) co_return;
    const auto at = number(was, "at");
    if (at && now - *at < 86'400'000) co_return;
  }
  if (answering_.contains(d)) co_return;
  answering_.insert(d);
  struct Leave {
    std::set<std::string>& set;
    std::string key;
    ~Leave() { set.erase(key); }
  } leave{answering_, d};
  const auto name = co_await port_->vouch(d, hub);
  if (!name) co_return;
  std::vector<PastConversation> conversations;
  try {
    conversations = co_await port_->history(std::nullopt, std::nullopt);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    co_return;
  }
  std::stable_sort(conversations.begin(), conversations.end(), [](const auto& a, const auto& b) {
    const std::int64_t x = a.rows.empty() ? 0 : a.rows.back().at;
    const std::int64_t y = b.rows.empty() ? 0 : b.rows.back().at;
    return x > y;
  });
  const auto marks = co_await marksHere();
  std::vector<base::OrderedJson> parts;
  for (const auto& conversation : conversations) {
    base::OrderedJson open = base::OrderedJson::array();
    std::size_t size = 0;
    auto close = [&] {
      if (open.empty()) return;
      base::OrderedJson part{{"n", n}, {"a", conversation.address}, {"r", open}};
      if (marks) {
        auto it = marks->find(conversation.address);
        part["ra"] = it == marks->end() ? 0 : it->second;
      }
      parts.push_back(std::move(part));
      open = base::OrderedJson::array();
      size = 0;
    };
    const std::size_t from = conversation.rows.size() > 300 ? conversation.rows.size() - 300 : 0;
    for (std::size_t i = from; i < conversation.rows.size(); ++i) {
      const base::OrderedJson row = history::rowFitting(conversation.rows[i]);
      const std::size_t bytes = row.dump().size() + 1;
      if (size + bytes > history::partBytes && !open.empty()) close();
      open.push_back(row);
      size += bytes;
    }
    close();
  }
  const bool own = route == "own" || route == "own-live";
  const std::string tag = own ? "kept" : "";
  const bool relay = !own;
  const std::size_t sending = std::min<std::size_t>(parts.size(), 12);
  for (std::size_t i = 0; i < sending; ++i) {
    const int sent = co_await sendPart(parts[i], relay, tag, "mine-past");
    if (sent == 0 || !started_) co_return;
    co_await base::sleep(historyPace, clock_);
  }
  base::OrderedJson end{{"n", n}, {"e", parts.size() > 12 ? 2 : 1}, {"c", sending}, {"d", here->first}};
  // The answer is noted before its end goes out, so a receipt that overtakes the noting is not lost; an
  // end that goes nowhere takes the note back.
  const std::string before = choice("history_answered", "");
  if (settings_) {
    base::Json updated = answered();
    updated[d] = base::Json{{"n", n}, {"h", hub}, {"at", now}};
    settings_->set("history_answered", updated.dump());
  }
  const int ended = co_await sendPart(end, relay, tag, "mine-past");
  if (!settings_) co_return;
  if (ended == 0) {
    settings_->set("history_answered", before);
    co_return;
  }
  if (sending > 0) {
    const std::string trimmed(base::trimmed(*name));
    settings_->set(
        "history_note",
        "History sent to " + (trimmed.empty() ? std::string("a device") : trimmed) + " on " + today(now));
  }
}

void Friends::historyHad(const Envelope& envelope, const std::string& hub) {
  const auto body = base::parseJson(base::compact(envelope.body()));
  if (!body || !body->is_object() || !settings_) return;
  const std::string d = textAt(*body, "d");
  auto n = body->find("n");
  if (d.empty() || n == body->end() || !n->is_string() || hub.empty()) return;
  base::Json all = answered();
  if (!all.contains(d)) return;
  base::Json& was = all[d];
  if (was.value("n", std::string()) != n->get<std::string>() || was.value("h", std::string()) != hub) return;
  was["got"] = true;
  settings_->set("history_answered", all.dump());
}

}  // namespace doviridaz
