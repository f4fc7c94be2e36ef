#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/net/account/move_statement.h"
#include "base/clock.h"
#include "base/stream.h"

namespace net {

enum class MoveTake { refused, first, repeat, contested };

// Every identity move this app has heard: the first accepted for each old id, competing claims, and the
// user's choice among them. The carriers reach it through the `Moves` seam once it is installed.
class MoveLedger {
 public:
  explicit MoveLedger(base::Clock& clock = base::Clock::current()) : clock_(clock) {}

  MoveTake take(const MoveStatement& statement, const std::optional<std::string>& forOld = std::nullopt);
  MoveTake take(const base::Json& statement, const std::optional<std::string>& forOld = std::nullopt);

  bool retired(const std::string& id) const { return first_.contains(id); }
  std::optional<MoveStatement> of(const std::string& id) const;
  std::vector<MoveStatement> claims(const std::string& id) const;
  bool contested(const std::string& id) const;
  std::optional<std::string> next(const std::string& id) const;
  std::optional<std::string> current(const std::string& id) const;
  std::optional<std::string> currentKey(const std::string& id) const;
  std::set<std::string> foldedInto(const std::string& id) const;
  // Throws std::invalid_argument when no claim of old moves to new.
  void choose(const std::string& oldId, const std::string& newId);

  // Makes this ledger the one the carriers offer reported moves to.
  void serveCarriers();

  base::OrderedJson toJson() const;
  void restore(const std::string& text);

  // Called with the whole ledger after every change; the start-up makes it write "net_moves".
  std::function<void(const std::string&)> save;
  base::Stream<int>& changed() { return changed_; }

  // Statements kept by the app are checked against this time, so the time rule never refuses them.
  static constexpr std::int64_t kYear9999 = 253'402'300'799'000;

 private:
  void saved();

  base::Clock& clock_;
  std::map<std::string, MoveStatement> first_;
  std::map<std::string, std::int64_t> firstAt_;
  std::map<std::string, std::vector<MoveStatement>> others_;
  std::map<std::string, std::int64_t> othersAt_;
  std::map<std::string, std::string> chosen_;
  base::Stream<int> changed_;
};

}  // namespace net
