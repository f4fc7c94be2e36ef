#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/people/buddy.h"
#include "app/net/sealing/net_keys.h"
#include "app/net/service/net_ground.h"

namespace doviridaz {

// The network's peers that the people store gives a desktop of its own: every person with a usable key but
// the blocked, under "@" and the username, sealed with the pair key both sides derive from their keys.
std::vector<net::GroundPeer> buddyPeers(const std::vector<Buddy>& people, const net::NetKeys& own);
// Which of the ids are friends: people whose standing is "yes" and whose key gives their id.
std::set<std::string> buddyFriends(const std::vector<Buddy>& people, const std::vector<std::string>& ids);

}  // namespace doviridaz
