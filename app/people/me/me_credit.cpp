// The credit fields of the directory's replies.

#include "app/people/me/me.h"

namespace me {

void Me::takeTirls(const base::Json&) {}
void Me::takeLocked(const base::Json&) {}

void Me::heardTirls(const base::Json& reply) {
  if (reply.contains("locked")) takeLocked(reply["locked"]);
  takeTirls(reply);
  complete("tirls:", reply);
}

void Me::heardTirlsGifts(const base::Json& reply) {
  takeTirls(reply);
}

}  // namespace me
