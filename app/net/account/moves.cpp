#include "app/net/account/moves.h"

namespace net {
namespace {

Moves::Taker& taker() {
  static Moves::Taker t;
  return t;
}

}  // namespace

bool Moves::take(const base::Json& move, const std::string& forOld) {
  return taker() ? taker()(move, forOld) : false;
}

void Moves::install(Taker t) {
  taker() = std::move(t);
}

}  // namespace net
