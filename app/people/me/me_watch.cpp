// The watch list: people of outside networks the user knows, and which of them have joined.

#include <algorithm>

#include "app/people/me/handle.h"
#include "app/people/me/me.h"

namespace me {

void Me::heardJoined(const base::Json& reply) {
  std::set<std::string> keys;
  if (reply.contains("list") && reply["list"].is_array())
    for (const auto& item : reply["list"])
      if (item.is_string()) keys.insert(item.get<std::string>());
  bool added = false;
  for (const auto& w : watched_) {
    if (!keys.contains(handleKey(w.network, w.handle))) continue;
    const bool known = std::any_of(joined_.begin(), joined_.end(), [&](const Joined& j) {
      return j.network == w.network && j.handle == w.handle;
    });
    if (known) continue;
    joined_.insert(joined_.begin(), Joined{w.network, w.handle, clock_.epochMs(), false});
    added = true;
  }
  if (added) write();
}

}  // namespace me
