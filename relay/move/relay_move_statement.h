#pragma once

// An identity move as the relay reads it: the old key signs the move, the new key countersigns the
// signed bytes together with the old key's signature.

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace relay {

class RelayMoveStatement {
 public:
  // The first failing check gives nothing. Without verify, the time and both signatures are not looked
  // at (statements read back from the relay's own file).
  static std::optional<RelayMoveStatement> read(const base::Json& value, std::int64_t now,
                                                bool verify = true);
  static std::optional<RelayMoveStatement> check(const base::Json& value, std::int64_t now) {
    return read(value, now, true);
  }

  const std::string& oldId() const { return oldId_; }
  const std::string& newId() const { return newId_; }
  // Exactly the nine keys of a statement, in their order, with the values as read.
  const base::OrderedJson& json() const { return json_; }
  // Every key of the kept statement holds an equal value in the given map.
  bool sameAs(const base::Json& value) const;

 private:
  std::string oldId_, newId_;
  base::OrderedJson json_;
};

}  // namespace relay
