#pragma once

#include <optional>
#include <string>

#include "app/doviridaz/friends/friend_requests_port.h"
#include "base/json.h"
#include "base/task.h"

namespace doviridaz {

// The people service's way to friends and to this account's own devices. The network wires it once friend
// messaging is in place; until then every answer is the one for a missing network: nothing sent, no own
// account known.
class PeopleLink {
 public:
  virtual ~PeopleLink() = default;

  // One people envelope to one account through the relay carrier only; true when a carrier took it.
  virtual base::Task<bool> send(std::string /*id*/, std::string /*kind*/, base::OrderedJson /*body*/,
                                bool /*sealed*/ = true) {
    co_return false;
  }
  // One envelope to this account's other devices, kept for devices that are away when `keep`.
  virtual base::Task<bool> sendMine(std::string /*kind*/, base::OrderedJson /*body*/, bool /*keep*/) {
    co_return false;
  }
  // On a desktop whose people live on the linked phone: one request to the phone's people service.
  virtual base::Task<void> askPhone(base::OrderedJson /*request*/) { co_return; }
  // This account's id and key, once known.
  virtual std::optional<OwnAccount> me() const { return std::nullopt; }
  // A desktop whose people live on the linked phone.
  virtual bool remote() const { return false; }
};

}  // namespace doviridaz
