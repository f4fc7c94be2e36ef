#pragma once

// The members section of an app group on the chat settings page: its title, note and rows, the friends
// that can be added, the member menu and the question before leaving. Changes go to the groups service,
// which refuses what its rules forbid; a refusal is shown word for word.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/groups/group.h"
#include "app/doviridaz/ui/chat_settings/chat_groups.h"
#include "app/doviridaz/ui/conversations/list_choices.h"
#include "base/task.h"

namespace doviridaz {

// The end of the addresses the group service gives members it knows by no address of their own.
inline constexpr const char* kMemberAddressSuffix = "@members.corvel";

struct MemberRow {
  std::string memberId;
  std::string icon;
  std::string title;
  bool admin = false;
  std::optional<std::string> detail;
  bool pressable = false;
};

std::string membersTitle(const Group& group);
std::string membersNote(const Group& group);
std::vector<MemberRow> memberRows(const Group& group);
// The friends not yet in the group, compared by their matching key.
std::vector<FriendChoice> addCandidates(const Group& group, const std::vector<FriendChoice>& friends);

class GroupAdmin {
 public:
  explicit GroupAdmin(ChatGroups& groups) : groups_(groups) {}
  std::function<void(std::string text, bool danger)> onToast;

  // The sheet of friends to add, or none after telling that every friend is in it already.
  std::optional<ChoiceSheet> addPeople(const Group& group);
  ChoiceSheet memberMenu(const Group& group, const GroupMember& member);
  ChoiceSheet leaveSheet(const Group& group);
  // Runs a group change and tells why it failed.
  base::Task<void> tryChange(std::function<base::Task<void>()> change);

 private:
  void run(std::function<base::Task<void>()> change);
  ChatGroups& groups_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace doviridaz
