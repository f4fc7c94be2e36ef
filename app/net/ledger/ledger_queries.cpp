#include <algorithm>

#include "app/net/ledger/ledger.h"

namespace net {
namespace {

constexpr std::int64_t kNearMs = 10'000;
constexpr std::int64_t kUnopenedNearMs = 30'000;

}  // namespace

std::optional<std::int64_t> Ledger::keptSince(const std::string& friendId) const {
  if (const auto* at = keptSince_.find(friendId)) return *at;
  return std::nullopt;
}

std::optional<std::int64_t> Ledger::horizon(const std::string& friendId) const {
  const auto since = keptSince(friendId);
  if (!since) return std::nullopt;
  const LedgerBook* b = books_.find(friendId);
  return std::max({*since, now() - weekMs, (b ? b->droppedUpTo : 0) + 1});
}

base::OrderedJson Ledger::summary(const std::string& friendId) const {
  const std::int64_t at = now();
  base::OrderedJson out = base::OrderedJson::object();
  out["w"] = base::OrderedJson::array({horizon(friendId).value_or(at), at});
  auto sentList = base::OrderedJson::array();
  auto gotList = base::OrderedJson::array();
  if (const LedgerBook* b = books_.find(friendId)) {
    for (const auto& e : b->sent) {
      const char* route = e.carrier != "hub" ? "o" : e.held ? "k" : "p";
      sentList.push_back(base::OrderedJson::array({e.id, e.at, route}));
    }
    for (const auto& e : b->got)
      gotList.push_back(e.id);
  }
  out["s"] = std::move(sentList);
  out["g"] = std::move(gotList);
  return out;
}

std::vector<LedgerSent> Ledger::sentTo(const std::string& friendId) const {
  const LedgerBook* b = books_.find(friendId);
  return b ? b->sent : std::vector<LedgerSent>{};
}

std::vector<LedgerGot> Ledger::gotFrom(const std::string& friendId) const {
  const LedgerBook* b = books_.find(friendId);
  return b ? b->got : std::vector<LedgerGot>{};
}

std::vector<LedgerMissing> Ledger::missingFrom(const std::string& friendId) const {
  const LedgerBook* b = books_.find(friendId);
  return b ? b->missing : std::vector<LedgerMissing>{};
}

std::int64_t Ledger::comparedWith(const std::string& friendId) const {
  std::int64_t newest = 0;
  for (const auto& [address, record] : relayRecords_)
    for (const auto& c : record.checks)
      if (c.friendId == friendId) newest = std::max(newest, c.at);
  return newest;
}

bool Ledger::connectedAt(const std::string& relayAddress, std::int64_t at) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& s) {
    return s.relay == relayAddress && s.start <= at - kNearMs && s.heard >= at + kNearMs;
  });
}

bool Ledger::restartedAfter(const std::string& relayAddress, std::int64_t at) const {
  const RelaySession* first = nullptr;
  for (const auto& s : sessions_)
    if (s.relay == relayAddress && s.start >= at + kNearMs && (!first || s.start < first->start)) first = &s;
  return first && first->since > at + kNearMs;
}

bool Ledger::unopenedNear(const std::string& friendId, std::int64_t at) const {
  const LedgerBook* b = books_.find(friendId);
  return b && std::any_of(b->unopened.begin(), b->unopened.end(), [&](std::int64_t t) {
           return t >= at - kUnopenedNearMs && t <= at + kUnopenedNearMs;
         });
}

std::vector<RelayRecord> Ledger::relays() const {
  std::vector<RelayRecord> out;
  for (const auto& [address, record] : relayRecords_)
    out.push_back(record);
  return out;
}

}  // namespace net
