#include "app/doviridaz/people/buddy_peers.h"

#include <algorithm>

#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"

namespace doviridaz {

using net::NetCrypto;

std::vector<net::GroundPeer> buddyPeers(const std::vector<Buddy>& people, const net::NetKeys& own) {
  std::vector<net::GroundPeer> out;
  for (const auto& person : people) {
    if (person.state == "blocked") continue;
    const auto key = base::fromBase64(person.key);
    // A key that does not give the person's id is someone else's: nothing is sealed for it.
    if (!key || NetCrypto::idOf(*key) != person.id) continue;
    const auto shared = NetCrypto::conversationKey(own, *key);
    if (!shared) continue;
    out.push_back(net::GroundPeer{"@" + person.username, person.id, NetCrypto::derive(*shared, "pair"),
                                  person.name.empty() ? std::nullopt : std::optional(person.name)});
  }
  return out;
}

std::set<std::string> buddyFriends(const std::vector<Buddy>& people, const std::vector<std::string>& ids) {
  std::set<std::string> out;
  for (const auto& id : ids) {
    const bool friendly = std::any_of(people.begin(), people.end(), [&](const Buddy& b) {
      if (b.id != id || b.state != "yes") return false;
      const auto key = base::fromBase64(b.key);
      return key && NetCrypto::idOf(*key) == id;
    });
    if (friendly) out.insert(id);
  }
  return out;
}

}  // namespace doviridaz
