// Copies of friend texts to this account's other devices, and taking the copies they send.
#include <algorithm>

#include "app/doviridaz/friends/friends.h"

namespace doviridaz {

using net::Delivery;
using net::Envelope;

namespace {
constexpr const char* kCopies = "copies_out";
}

base::Task<void> Friends::copy(std::string address, std::string id, std::string text, std::int64_t at,
                               bool out, bool fresh, bool passedOn) {
  co_await base::boundTo(lifetime_);
  if (!address.starts_with("@")) co_return;
  base::OrderedJson body = base::OrderedJson::object();
  body["a"] = address;
  body["t"] = text;
  body["i"] = id;
  body["at"] = at;
  body["o"] = out;
  if (fresh) body["n"] = 1;
  if (passedOn) body["p"] = 1;
  auto held = holdCopy(std::move(body));
  if (!held) co_return;
  const std::string envelopeId = copies_[*held].envelopeId;
  co_await sendCopy(envelopeId, false);
}

std::optional<std::size_t> Friends::holdCopy(base::OrderedJson body) {
  const std::string id = body.contains("i") && body["i"].is_string() ? body["i"].get<std::string>() : "";
  for (const auto& held : copies_)
    if (held.messageId() == id) return std::nullopt;
  Envelope::Options o;
  o.at = clock_.epochMs();
  o.body = body;
  const Envelope made("mine", std::move(o));
  OwnCopy copy;
  copy.envelopeId = made.id();
  copy.madeAt = made.at();
  copy.body = std::move(body);
  copies_.push_back(std::move(copy));
  while (copies_.size() > maxCopies)
    copies_.erase(copies_.begin());
  keepCopies();
  return copies_.size() - 1;
}

OwnCopy* Friends::copyOf(const std::string& envelopeId) {
  for (auto& c : copies_)
    if (c.envelopeId == envelopeId) return &c;
  return nullptr;
}

base::Task<std::optional<bool>> Friends::sendCopy(std::string envelopeId, bool again) {
  co_await base::boundTo(lifetime_);
  OwnCopy* held = copyOf(envelopeId);
  if (!held) co_return std::nullopt;
  if (held->inFlight) {
    if (again) held->againWanted = true;
    co_return std::nullopt;
  }
  Envelope::Options o;
  o.body = held->body;
  o.id = held->envelopeId;
  o.at = held->madeAt;
  const Envelope envelope("mine", std::move(o));
  if (envelope.encode().size() > largestCopy) {
    std::erase_if(copies_, [&](const OwnCopy& c) { return c.envelopeId == envelopeId; });
    keepCopies();
    co_return std::nullopt;
  }
  held->inFlight = true;
  const std::string tag = held->body.contains("p") ? "" : "kept";
  Delivery delivery{envelopeId, std::nullopt, std::nullopt, false, {}};
  try {
    delivery = co_await port_->sendMine(envelope, tag, false, true);
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    delivery = Delivery{envelopeId, std::nullopt, std::nullopt, false, {}};
  }
  held = copyOf(envelopeId);
  if (!held) co_return std::nullopt;
  held->inFlight = false;
  const bool took = delivery.via.has_value();
  const bool settled = delivery.acked || delivery.handed == net::Handed::held;
  auto countSend = [&](OwnCopy& c) {
    const std::int64_t now = clock_.epochMs();
    if (c.firstAt == 0) c.firstAt = now;
    c.sends += 1;
    c.nextAt = now + resendAfter(c.sends).count();
  };
  if (!held->againWanted || settled) {
    held->againWanted = false;
    if (!took) co_return false;
    if (settled) {
      std::erase_if(copies_, [&](const OwnCopy& c) { return c.envelopeId == envelopeId; });
    } else {
      countSend(*held);
    }
    keepCopies();
    watchOut();
    co_return true;
  }
  held->againWanted = false;
  if (took) countSend(*held);
  sendCopy(envelopeId, false).whenDone([] {});
  co_return took;
}

base::Task<void> Friends::sendCopies(bool all) {
  co_await base::boundTo(lifetime_);
  if (copies_.empty() || !started_) co_return;
  if (copiesRunning_) {
    copiesAgain_ = true;
    copiesAgainAll_ = copiesAgainAll_ || all;
    co_return;
  }
  copiesRunning_ = true;
  const std::int64_t now = clock_.epochMs();
  std::vector<std::string> snapshot;
  for (const auto& c : copies_)
    snapshot.push_back(c.envelopeId);
  const std::size_t start = copiesFrom_ % snapshot.size();
  copiesFrom_ = 0;
  int failures = 0;
  for (std::size_t j = 0; j < snapshot.size(); ++j) {
    const std::string id = snapshot[(start + j) % snapshot.size()];
    OwnCopy* held = copyOf(id);
    if (!held) continue;
    const bool stale = held->firstAt >= 1 && now - held->firstAt > copyStaleMs;
    const bool due = stale || held->firstAt < 1 || all || now >= held->nextAt;
    if (!due) continue;
    const auto sent = co_await sendCopy(id, all);
    if (sent && *sent) {
      if (stale) std::erase_if(copies_, [&](const OwnCopy& c) { return c.envelopeId == id; });
      failures = 0;
    } else if (sent && !*sent && copyOf(id)) {
      if (++failures >= 2) {
        copiesFrom_ = start + j + 1;
        break;
      }
    }
  }
  keepCopies();
  watchOut();
  copiesRunning_ = false;
  if (copiesAgain_ && started_) {
    const bool again = copiesAgainAll_;
    copiesAgain_ = copiesAgainAll_ = false;
    co_await sendCopies(again);
  }
}

void Friends::keepCopies() {
  if (!settings_) return;
  if (copies_.empty()) {
    settings_->keep(kCopies, "");
    return;
  }
  base::OrderedJson list = base::OrderedJson::array();
  for (const auto& c : copies_)
    list.push_back(c.toJson());
  settings_->keep(kCopies, list.dump());
}

void Friends::loadCopies() {
  copies_.clear();
  auto parsed = base::parseOrderedJson(choice(kCopies, ""));
  if (!parsed || !parsed->is_array()) return;
  for (const auto& value : *parsed) {
    auto read = OwnCopy::fromJson(value, clock_.epochMs());
    if (!read) continue;
    const bool twice = std::any_of(copies_.begin(), copies_.end(), [&](const OwnCopy& c) {
      return c.envelopeId == read->envelopeId || c.messageId() == read->messageId();
    });
    if (!twice && copies_.size() < maxCopies) copies_.push_back(std::move(*read));
  }
}

base::Task<void> Friends::mine(Envelope envelope) {
  co_await base::boundTo(lifetime_);
  const auto body = base::parseJson(base::compact(envelope.body()));
  auto m = body ? MineText::read(*body) : std::nullopt;
  if (!m || seenSet_.contains(m->id)) co_return;
  see(m->id);
  bool stored = true;
  try {
    if (m->out) {
      co_await port_->storeOut(m->address, m->text, m->at, m->id, std::string("sent"));
    } else {
      const std::int64_t now = clock_.epochMs();
      auto taken = readTaken_.find(m->address);
      const std::int64_t readUpTo = taken == readTaken_.end() ? 0 : taken->second;
      const bool fresh = m->fresh && std::llabs(envelope.at() - now) <= 600'000 && readUpTo < m->at;
      co_await port_->storeIn(m->address, m->text, m->at, m->id, fresh);
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (const std::exception&) {
    stored = false;
  }
  if (!stored) {
    // A later copy of the same message may still be taken.
    std::erase(seen_, m->id);
    seenSet_.erase(m->id);
    keepSeen();
    co_return;
  }
  if (!m->passedOn) co_await copy(m->address, m->id, m->text, m->at, m->out, false, true);
}

bool Friends::ownWaits() const {
  if (!readSent_.empty()) return true;
  return std::any_of(copies_.begin(), copies_.end(), [](const OwnCopy& c) { return c.firstAt > 0; });
}

base::Task<void> Friends::resendOwn(bool all) {
  co_await base::boundTo(lifetime_);
  if (!started_ || !port_->internet()) co_return;
  if (!all && std::any_of(copies_.begin(), copies_.end(), [](const OwnCopy& c) { return c.firstAt > 0; })) {
    co_await sendCopies(false);
  }
  readAgain(all);
}

base::Task<void> Friends::ownSettled() {
  while (true) {
    std::erase_if(ownTasks_, [](const base::Task<void>& t) { return t.isDone(); });
    if (ownTasks_.empty()) co_return;
    const auto waiting = ownTasks_;
    for (const auto& task : waiting) {
      try {
        co_await task;
      } catch (const std::exception&) {
      }
    }
  }
}

}  // namespace doviridaz
