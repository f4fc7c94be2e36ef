#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/groups/group.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace doviridaz {

// One group envelope on its way out. Its id and time are fixed by the sender, so a text retried later
// reaches the member with the id and time of the first attempt.
struct GroupEnvelopeOut {
  std::string id;
  std::int64_t at = 0;
  base::OrderedJson body;
};

// What became of one send: whether a carrier took it, and whether a relay held it for later (taken, but
// neither acknowledged nor passed on).
struct GroupDelivery {
  bool taken = false;
  bool held = false;
};

// One received "group" envelope with its sender's account id.
struct GroupReceived {
  std::string from;
  base::Json body;
  std::int64_t at = 0;
};

// The groups service's way to the network, the local store and the conversation feed. The network and
// feed defaults answer as when those services are missing (nothing sent, nothing known, nothing shown);
// the store has no default, `GroupsFile` keeps it.
class GroupsPort {
 public:
  virtual ~GroupsPort() = default;

  // Local store.
  // Throws when the list cannot be read; the caller keeps what it had.
  virtual base::Task<std::vector<Group>> groups() = 0;
  virtual base::Task<Group> save(base::OrderedJson state) = 0;
  // A new group's first state: this account as its only admin and the people of the addresses.
  virtual base::Task<base::OrderedJson> draft(std::string id, std::string name,
                                              std::vector<std::string> addresses) = 0;
  // {"i", "k", "a"} of the person with the address; throws zelko::Failure when nobody has it.
  virtual base::Task<base::OrderedJson> member(std::string address) = 0;
  virtual std::optional<std::string> owed() = 0;
  virtual void keepOwed(const std::string& text) = 0;

  // Network.
  virtual base::Stream<GroupReceived>* received() { return nullptr; }
  virtual base::Stream<int>* routesChanged() { return nullptr; }
  virtual std::optional<std::string> ownId() const { return std::nullopt; }
  // Whether the network knows the account as a peer it can reach.
  virtual bool knownPeer(const std::string& /*id*/) const { return false; }
  virtual base::Task<GroupDelivery> send(std::string /*peerId*/, GroupEnvelopeOut /*envelope*/) {
    co_return GroupDelivery{};
  }
  // Straight through the switchboard, for leaving (waited for) and typing (no acknowledgement wanted).
  virtual base::Task<bool> sendDirect(std::string /*peerId*/, GroupEnvelopeOut /*envelope*/, bool /*ack*/) {
    co_return false;
  }
  virtual void wake(const std::string& /*peerId*/) {}
  virtual bool internet() const { return false; }
  virtual bool hereNow(const std::string& /*id*/) const { return false; }
  virtual std::optional<std::string> addressOf(const std::string& /*id*/) const { return std::nullopt; }
  virtual bool isFriend(const std::string& /*id*/) const { return false; }

  // Conversation feed.
  virtual base::Task<void> note(std::string /*groupId*/, std::string /*text*/) { co_return; }
  virtual base::Task<void> storeIn(std::string /*groupId*/, std::string /*from*/, std::string /*text*/,
                                   std::int64_t /*at*/) {
    co_return;
  }
  virtual base::Task<std::int64_t> storeOut(std::string /*groupId*/, std::string /*text*/) { co_return -1; }
  virtual base::Task<void> rowState(std::int64_t /*row*/, std::string /*state*/) { co_return; }
  virtual void typingHeard(const std::string& /*groupId*/, const std::string& /*from*/, bool /*on*/,
                           std::int64_t /*at*/) {}
  virtual void playSound() {}
};

}  // namespace doviridaz
