#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace net {

// An envelope handed to a carrier for a friend.
struct LedgerSent {
  std::string id;
  std::int64_t at = 0;
  std::string carrier;
  bool held = false;
  bool answered = false;
  bool matched = false;

  base::OrderedJson toJson() const;
  static std::optional<LedgerSent> fromJson(const base::OrderedJson& item);
};

// An envelope received from a friend.
struct LedgerGot {
  std::string id;
  std::int64_t at = 0;
  std::string carrier;
  bool matched = false;

  base::OrderedJson toJson() const;
  static std::optional<LedgerGot> fromJson(const base::OrderedJson& item);
};

// An envelope the friend says it sent here and that never came.
struct LedgerMissing {
  std::string id;
  std::int64_t at = 0;
  std::string kind;  // "passed", "away", "restart" or "made"
  std::string relay;
  bool came = false;

  base::OrderedJson toJson() const;
  static std::optional<LedgerMissing> fromJson(const base::OrderedJson& item);
};

enum class LedgerWrongKind { passed, kept, away, gone };
std::string nameOf(LedgerWrongKind kind);
std::optional<LedgerWrongKind> wrongKindNamed(const std::string& name);

// One thing a relay got wrong, as a friend's device showed it.
struct LedgerWrong {
  LedgerWrongKind kind = LedgerWrongKind::passed;
  std::int64_t at = 0;
  std::string friendId;

  base::OrderedJson toJson() const;
  static std::optional<LedgerWrong> fromJson(const base::OrderedJson& item);
};

// One signed-in session of this device with a relay; `since` is the relay's own start, 0 when unknown.
struct RelaySession {
  std::string relay;
  std::int64_t start = 0;
  std::int64_t heard = 0;
  std::int64_t since = 0;

  base::OrderedJson toJson() const;
  static std::optional<RelaySession> fromJson(const base::OrderedJson& item);
};

struct RelayCheckEntry {
  std::int64_t at = 0;
  std::string device;
  std::string friendId;
};

// What the comparisons with friends' devices found of one relay.
struct RelayRecord {
  std::string relay;
  std::vector<RelayCheckEntry> checks;
  // UTC day -> [matched, made up, restarts]
  std::map<std::string, std::vector<std::int64_t>> days;
  std::vector<LedgerWrong> wrongs;

  explicit RelayRecord(std::string address = {}) : relay(std::move(address)) {}

  std::int64_t lastChecked() const;
  int devices() const;
  std::int64_t matched(std::int64_t now) const { return sum(now, 0); }
  std::int64_t madeUp(std::int64_t now) const { return sum(now, 1); }
  std::int64_t restarts(std::int64_t now) const { return sum(now, 2); }

  base::OrderedJson toJson() const;
  static RelayRecord fromJson(const std::string& relay, const base::OrderedJson& object);

 private:
  std::int64_t sum(std::int64_t now, std::size_t column) const;
};

// One friend's book.
struct LedgerBook {
  std::int64_t droppedUpTo = 0;
  std::vector<LedgerSent> sent;
  std::vector<LedgerGot> got;
  std::vector<LedgerMissing> missing;
  std::vector<std::int64_t> unopened;

  bool empty() const { return sent.empty() && got.empty() && missing.empty() && unopened.empty(); }
  base::OrderedJson toJson() const;
  // nullopt when the value is not an object; malformed entries are dropped one by one.
  static std::optional<LedgerBook> fromJson(const base::OrderedJson& value);
};

// The UTC calendar day of a time, as "YYYY-MM-DD".
std::string ledgerDayOf(std::int64_t ms);

}  // namespace net
