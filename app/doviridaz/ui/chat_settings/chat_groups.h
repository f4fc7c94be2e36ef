#pragma once

// What the chat settings page asks of the friend-group service and of the friends list. `GroupsChatGroups`
// answers from the app's `Groups`; without it (`absent`) no conversation has an app group and the page shows
// the phone group's parts instead.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/groups/group.h"
#include "base/task.h"

namespace doviridaz {

class Groups;

// A friend who could be added to a group.
struct FriendChoice {
  std::string address;
  std::string label;
};

class ChatGroups {
 public:
  virtual ~ChatGroups() = default;
  virtual std::optional<Group> ofThread(std::int64_t thread) const = 0;
  // Changes refused by the service fail with its sentence (`zelko::Failure`).
  virtual base::Task<void> rename(std::string id, std::string name) = 0;
  virtual base::Task<void> add(std::string id, std::string address) = 0;
  virtual base::Task<void> remove(std::string id, std::string memberId) = 0;
  virtual base::Task<void> setAdmin(std::string id, std::string memberId, bool admin) = 0;
  virtual base::Task<void> leave(std::string id) = 0;
  virtual std::vector<FriendChoice> friends() const = 0;
  [[nodiscard]] virtual core::Notifier::Listening listen(std::function<void()> changed) = 0;

  static ChatGroups& absent();
};

class GroupsChatGroups : public ChatGroups {
 public:
  GroupsChatGroups(Groups& groups, std::function<std::vector<FriendChoice>()> friends)
      : groups_(groups), friends_(std::move(friends)) {}
  std::optional<Group> ofThread(std::int64_t thread) const override;
  base::Task<void> rename(std::string id, std::string name) override;
  base::Task<void> add(std::string id, std::string address) override;
  base::Task<void> remove(std::string id, std::string memberId) override;
  base::Task<void> setAdmin(std::string id, std::string memberId, bool admin) override;
  base::Task<void> leave(std::string id) override;
  std::vector<FriendChoice> friends() const override {
    return friends_ ? friends_() : std::vector<FriendChoice>{};
  }
  core::Notifier::Listening listen(std::function<void()> changed) override;

 private:
  Groups& groups_;
  std::function<std::vector<FriendChoice>()> friends_;
};

}  // namespace doviridaz
