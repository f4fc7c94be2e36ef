#pragma once

// The relay's ledger of identity moves: one entry per old id, with the move, perhaps a competing
// contest, and whether the move settled. The hub refuses retired ids and follows moved identities.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/linked_map.h"
#include "relay/move/relay_move_statement.h"

namespace relay {

// "full" is the ledger's own answer to a new old id once it holds its most entries; the hub says "busy".
enum class MoveTake { fresh, repeat, contested, taken, late, bad, full };
enum class MoveChange { taken, contested, released, settled, changed };
const char* nameOf(MoveTake take);

struct MoveEntry {
  explicit MoveEntry(RelayMoveStatement statement) : move(std::move(statement)) {}
  RelayMoveStatement move;
  bool listed = false;
  std::int64_t at = 0;
  std::optional<RelayMoveStatement> contest;
  bool contestListed = false;
  std::optional<std::int64_t> contestAt;
  std::optional<std::string> wasnt;
  std::optional<std::int64_t> wasntAt;
  std::vector<std::string> released;
  bool settled = false;
  std::optional<std::string> holder;

  std::vector<const RelayMoveStatement*> claims() const;
  std::vector<std::string> claimants() const;
  bool frozen() const;
  base::OrderedJson toJson(bool withHolder = true) const;
};

class RelayMoves {
 public:
  // Entries are never removed, so a leaked key stays retired; the hub's rates (per id and per place) and
  // federation's rate per relay slow the growth, and this is the hard stop.
  static constexpr std::size_t kMostEntries = 100'000;
  using Listener = std::function<void(MoveEntry&, MoveChange)>;

  RelayMoves(std::optional<std::filesystem::path> folder, HubClock& clock, std::size_t most = kMostEntries);

  void listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  std::pair<MoveEntry*, MoveTake> take(const base::Json& value);
  bool merge(const base::Json& entry);
  std::vector<MoveEntry*> settle();
  std::string follow(const std::string& id);
  std::vector<MoveEntry*> since();

  MoveEntry* of(const std::string& oldId) { return entries_.find(oldId); }
  bool retired(const std::string& id) const { return entries_.contains(id); }
  std::optional<base::OrderedJson> statementOf(const std::string& oldId) const;
  std::size_t size() const { return entries_.size(); }

  void load();
  void save();
  bool dirty() const { return dirty_; }

 private:
  void tell(MoveEntry& entry, MoveChange change);

  std::optional<std::filesystem::path> folder_;
  HubClock& clock_;
  std::size_t most_;
  LinkedMap<std::string, MoveEntry> entries_;
  std::vector<Listener> listeners_;
  bool dirty_ = false;
};

}  // namespace relay
