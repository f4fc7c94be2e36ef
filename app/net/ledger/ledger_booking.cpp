#include <algorithm>

#include "app/net/ledger/ledger.h"

namespace net {
namespace {

constexpr std::int64_t kMonthMs = 2'592'000'000;
constexpr std::int64_t kEightDaysMs = 691'200'000;

}  // namespace

bool Ledger::listed(const Envelope& envelope) {
  return envelope.ack() && envelope.kind() != "ping" && !envelope.id().empty() && envelope.id().size() <= 32;
}

bool Ledger::takes(const std::string& id) {
  if (wiped_ || closed_ || !isFriend(id)) return false;
  if (!keptSince_.contains(id)) {
    keptSince_.set(id, now());
    dirty_.insert(id);
    saveSoon();
  }
  return true;
}

void Ledger::sent(const Peer& peer, const Envelope& envelope, Handed handed, const std::string& carrier) {
  const std::string& friendId = peer.id;
  if (!takes(friendId) || !listed(envelope)) return;
  LedgerBook& b = book(friendId);
  const bool held = handed == Handed::held;
  auto it = std::find_if(b.sent.begin(), b.sent.end(), [&](const auto& e) { return e.id == envelope.id(); });
  LedgerSent entry{envelope.id(), now(), carrier, held, false, false};
  if (it != b.sent.end()) {
    LedgerSent found = *it;
    b.sent.erase(it);
    // An envelope once booked through the relay keeps its relay facts when it also goes another way.
    if (carrier == "hub" || found.carrier != "hub") {
      found.at = now();
      found.carrier = carrier;
      found.held = held;
    }
    entry = found;
  }
  b.sent.push_back(entry);
  trim(friendId, b);
}

void Ledger::came(const Peer& peer, const Envelope& envelope, const std::string& carrier) {
  const std::string& friendId = peer.id;
  if (!takes(friendId) || !listed(envelope)) return;
  LedgerBook& b = book(friendId);
  if (std::any_of(b.got.begin(), b.got.end(), [&](const auto& e) { return e.id == envelope.id(); })) return;
  b.got.push_back({envelope.id(), now(), carrier, false});
  for (auto& m : b.missing)
    if (m.id == envelope.id() && !m.came) {
      m.came = true;
      cameStraight(friendId, m);
      break;
    }
  trim(friendId, b);
}

void Ledger::answered(const Peer& peer, const std::string& envelopeId) {
  LedgerBook* b = books_.find(peer.id);
  if (!b || wiped_ || closed_) return;
  for (auto& e : b->sent)
    if (e.id == envelopeId) {
      if (!e.answered) {
        e.answered = true;
        changed(peer.id);
      }
      return;
    }
}

void Ledger::unopened(const Peer& peer) {
  if (!takes(peer.id)) return;
  LedgerBook& b = book(peer.id);
  b.unopened.push_back(now());
  trim(peer.id, b);
}

RelayRecord& Ledger::recordOf(const std::string& relayAddress) {
  if (RelayRecord* r = relayRecords_.find(relayAddress)) return *r;
  return relayRecords_.set(relayAddress, RelayRecord(relayAddress));
}

void Ledger::cameStraight(const std::string& friendId, const LedgerMissing& entry) {
  if (entry.relay.empty() || wiped_ || closed_) return;
  RelayRecord& record = recordOf(entry.relay);
  auto& row = record.days[dayOf(now())];
  if (row.size() < 3) row.resize(3, 0);
  row[1] += 1;
  if (entry.kind == "restart") row[2] += 1;
  if (auto kind = wrongKindNamed(entry.kind)) {
    record.wrongs.push_back({*kind, now(), friendId});
    if (record.wrongs.size() > wrongCap)
      record.wrongs.erase(record.wrongs.begin(), record.wrongs.end() - wrongCap);
  }
  relayDirty_ = true;
  saveSoon();
}

void Ledger::relay(const std::string& relayAddress, std::int64_t start, std::int64_t heard,
                   std::int64_t since) {
  if (start <= 0 || wiped_ || closed_) return;
  auto found = std::find_if(sessions_.rbegin(), sessions_.rend(),
                            [&](const auto& s) { return s.relay == relayAddress && s.start == start; });
  if (found == sessions_.rend()) {
    sessions_.push_back({relayAddress, start, std::max(start, heard), since});
  } else {
    if (found->heard >= heard) return;
    *found = {relayAddress, start, heard, found->since > 0 ? found->since : since};
  }
  const std::int64_t cutOff = now() - weekMs;
  std::erase_if(sessions_, [&](const auto& s) { return s.heard < cutOff; });
  if (sessions_.size() > sessionCap) sessions_.erase(sessions_.begin(), sessions_.end() - sessionCap);
  relayDirty_ = true;
  saveSoon();
}

void Ledger::checked(const std::string& relayAddress, const std::string& friendId, const std::string& device,
                     std::int64_t matchedCount, const std::vector<LedgerWrong>& wrongs) {
  if (wiped_ || closed_) return;
  const std::int64_t at = now();
  RelayRecord& record = recordOf(relayAddress);
  record.checks.push_back({at, device.substr(0, 16), friendId});
  std::erase_if(record.checks, [&](const auto& c) { return at - c.at > weekMs; });
  if (record.checks.size() > checkCap)
    record.checks.erase(record.checks.begin(), record.checks.end() - checkCap);
  auto& row = record.days[dayOf(at)];
  if (row.size() < 3) row.resize(3, 0);
  row[0] += matchedCount;
  const std::string oldest = dayOf(at - kEightDaysMs);
  std::erase_if(record.days, [&](const auto& item) { return item.first < oldest; });
  record.wrongs.insert(record.wrongs.end(), wrongs.begin(), wrongs.end());
  std::erase_if(record.wrongs, [&](const auto& w) { return at - w.at > kMonthMs; });
  if (record.wrongs.size() > wrongCap)
    record.wrongs.erase(record.wrongs.begin(), record.wrongs.end() - wrongCap);
  while (relayRecords_.size() > recordCap) {
    std::string drop;
    std::int64_t dropAt = 0;
    bool first = true;
    for (const auto& [address, r] : relayRecords_)
      if (first || r.lastChecked() < dropAt) {
        drop = address;
        dropAt = r.lastChecked();
        first = false;
      }
    relayRecords_.erase(drop);
  }
  relayDirty_ = true;
  saveSoon();
  tell();
}

std::pair<bool, bool> Ledger::matchSent(const std::string& friendId, const std::string& envelopeId) {
  LedgerBook* b = books_.find(friendId);
  if (!b) return {false, false};
  for (auto& e : b->sent)
    if (e.id == envelopeId) {
      const bool answeredNow = !e.answered;
      const bool matchedNow = !e.matched;
      e.answered = true;
      e.matched = true;
      if (answeredNow || matchedNow) changed(friendId);
      return {answeredNow, matchedNow};
    }
  return {false, false};
}

bool Ledger::matchGot(const std::string& friendId, const std::string& envelopeId) {
  LedgerBook* b = books_.find(friendId);
  if (!b) return false;
  for (auto& e : b->got)
    if (e.id == envelopeId) {
      if (e.matched) return false;
      e.matched = true;
      changed(friendId);
      return true;
    }
  return false;
}

void Ledger::putMissing(const std::string& friendId, const std::string& envelopeId, const std::string& kind,
                        const std::string& relayAddress) {
  if (wiped_ || closed_) return;
  LedgerBook& b = book(friendId);
  if (std::any_of(b.missing.begin(), b.missing.end(), [&](const auto& m) { return m.id == envelopeId; }))
    return;
  b.missing.push_back({envelopeId, now(), kind, relayAddress, false});
  trim(friendId, b);
}

bool Ledger::wasMissing(const std::string& friendId, const std::string& envelopeId) const {
  const LedgerBook* b = books_.find(friendId);
  return b &&
         std::any_of(b->missing.begin(), b->missing.end(), [&](const auto& m) { return m.id == envelopeId; });
}

}  // namespace net
