#pragma once

// People of the outside networks that the new-conversation screen can reach. Until the inbox exists no
// network is ready, so the screen lists phone contacts only.

#include <string>
#include <vector>

#include "base/task.h"

namespace doviridaz {

struct NetworkPerson {
  std::string network;
  std::string networkName;
  std::string id;
  std::string name;
  std::string handle;
  std::string phone;
};

class NetworkPeople {
 public:
  virtual ~NetworkPeople() = default;
  // The ready networks, in registry order.
  virtual std::vector<std::string> readyNetworks() { return {}; }
  virtual base::Task<std::vector<NetworkPerson>> findPeople(std::string network, std::string text);
  // Starts a chat with a person found on a network; only people a ready network gave can reach it.
  virtual void open(const NetworkPerson& /*person*/) {}
};

}  // namespace doviridaz
