#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/groups/group.h"
#include "app/doviridaz/groups/group_envelope.h"
#include "app/doviridaz/groups/group_owed.h"
#include "app/doviridaz/groups/groups_port.h"
#include "base/clock.h"
#include "base/stream.h"
#include "base/task.h"

namespace doviridaz {

// Small groups without a server: each member keeps its own copy of a group, texts go to every other
// member one by one, and only an admin changes a group, by a new state with a higher version sent to every
// member. Deliveries no carrier took are owed and retried when the routes change.
class Groups : public core::Notifier {
 public:
  static constexpr std::size_t kMostPeople = 50;
  static constexpr std::size_t kMostOwed = 300;
  static constexpr std::int64_t kOwedForMs = 604'800'000;
  static constexpr std::chrono::milliseconds kSettleWait{300};

  explicit Groups(std::shared_ptr<GroupsPort> port, base::Clock& clock = base::Clock::current());

  base::Task<void> start();
  bool started() const { return started_; }

  std::vector<Group> all() const;
  std::optional<Group> of(const std::string& id) const;
  std::optional<Group> ofThread(std::int64_t thread) const;
  base::Task<void> refresh();

  base::Task<Group> create(std::string name, std::vector<std::string> addresses);
  base::Task<void> add(std::string id, std::string address);
  base::Task<void> remove(std::string id, std::string memberId);
  base::Task<void> setAdmin(std::string id, std::string memberId, bool admin);
  base::Task<void> rename(std::string id, std::string name);
  base::Task<void> leave(std::string id);
  base::Task<bool> sendText(std::string id, std::string text);
  base::Task<void> sendTyping(std::string id, bool on);
  base::Task<void> settleOwed();

  // Every received envelope of kind "group"; any other body is ignored.
  void heard(const GroupReceived& received);
  // The network's routes changed: owed deliveries are tried again shortly.
  void routesChanged();

  const std::vector<GroupOwed>& owed() const { return owed_; }

 private:
  base::Task<void> handleAll();
  base::Task<void> handle(GroupReceived received);
  base::Task<void> onState(std::string groupId, std::string from, ReceivedGroupState state);
  base::Task<void> onLeft(std::string groupId, std::string from);
  base::Task<Group> keep(base::OrderedJson state);
  base::Task<void> tell(Group group, std::vector<std::string> ids);
  base::Task<GroupDelivery> trySend(std::string peerId, GroupEnvelopeOut envelope);
  void owe(const std::vector<GroupOwed>& entries);
  void keepOwed();
  const Group& mine(const std::string& id) const;
  const Group& asAdmin(const std::string& id) const;
  GroupEnvelopeOut envelope(base::OrderedJson body) const;
  std::int64_t now() const { return clock_.epochMs(); }

  std::shared_ptr<GroupsPort> port_;
  base::Clock& clock_;
  std::map<std::string, Group> groups_;
  bool started_ = false;
  std::vector<GroupOwed> owed_;
  base::Timer routesTimer_;
  bool settling_ = false;
  std::deque<GroupReceived> inbox_;
  bool handling_ = false;
  base::Subscription receivedSub_;
  base::Subscription routesSub_;
};

}  // namespace doviridaz
