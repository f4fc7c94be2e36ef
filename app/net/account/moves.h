#pragma once

#include <functional>
#include <string>

#include "base/json.h"

namespace net {

// Identity moves, as the carriers see them: a move statement that a relay reports is offered here, and
// the account service decides whether it is a move it believes. Until that service is installed, every
// offer is refused.
class Moves {
 public:
  using Taker = std::function<bool(const base::Json& move, const std::string& forOld)>;

  // True when the statement was taken as the move of the account `forOld`.
  static bool take(const base::Json& move, const std::string& forOld);
  static void install(Taker taker);
};

}  // namespace net
