#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace doviridaz {

// One stored friend text as the facade's history gives it.
struct PastRow {
  std::int64_t at = 0;
  bool out = false;
  std::string text;
  std::optional<std::string> id;
  std::int64_t kept = 0;  // when the store kept it; the row's time when it says nothing
};

// One conversation of the facade's history, rows oldest first.
struct PastConversation {
  std::string address;
  std::vector<PastRow> rows;
};

// What one round of an answer carries: its parts, and when more rounds follow, the kept time they start
// before.
struct PastRound {
  std::vector<base::OrderedJson> parts;
  bool more = false;
  std::int64_t bound = 0;
};

namespace history {

// Size limits of what goes between own devices.
constexpr std::size_t partBytes = 40'448;
constexpr std::size_t roundBytes = 491'520;
constexpr std::size_t roundRows = 3'600;
constexpr std::size_t partsPerRound = 64;
constexpr std::size_t rowsPerPart = 300;
extern const char* const cutMarker;

// The facade's "netHistory" answer; elements without an address and rows of the wrong shape are skipped.
std::vector<PastConversation> heldIn(const base::Json& list);
// A row on the wire, [text, at, 1 or 0, id], its text cut to fit one part.
base::OrderedJson rowFitting(const PastRow& row);
// Rows on the wire read back, at most `max` of the first elements; rows of the wrong shape are skipped.
std::vector<PastRow> rowsIn(const base::Json& list, std::size_t max);
// Rows for the facade's "netHistoryKeep".
base::Json rowsOf(const std::vector<PastRow>& rows);
// The newest rows first, cut into one round of parts, each a copy of `base` with "a", "r" (oldest first)
// and, with marks, "ra".
PastRound roundOf(const std::vector<PastConversation>& held,
                  const std::optional<std::map<std::string, std::int64_t>>& marks,
                  const base::OrderedJson& base);

}  // namespace history
}  // namespace doviridaz
