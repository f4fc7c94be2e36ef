#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/records/people_gathering.h"
#include "base/task.h"

namespace people {

// What a network lets the app do to a group.
enum class GroupFeature {
  title,
  description,
  photo,
  timer,
  addPeople,
  removePeople,
  admins,
  announcementsOnly,
  editInfoRule,
  addPeopleRule,
  inviteLink,
  leave,
};

struct GroupPerson {
  std::string id;
  std::string name;
  std::optional<std::string> secondary;  // a number or a handle
  bool admin = false, owner = false, me = false;
};

struct GroupDetails {
  std::string title, description;
  std::optional<std::string> picture;
  int timer = 0;  // seconds; 0 is off
  std::vector<GroupPerson> people, invited, asking;
  bool editInfoAdminsOnly = false, addPeopleAdminsOnly = false, announcementsOnly = false;
  std::optional<std::string> inviteLink;
  std::set<GroupFeature> features;
  bool mayEdit = false, mayAdd = false, mayRemove = false, mayMakeAdmins = false, mayChangeRules = false;

  bool can(GroupFeature feature) const { return features.count(feature) > 0; }
};

// One change to a group: only the fields set change.
struct GroupChange {
  std::optional<std::string> title, description, picture;
  std::optional<int> timer;
  std::vector<std::string> add, remove, makeAdmin, unmakeAdmin;
  std::optional<bool> announcementsOnly, editInfoAdminsOnly, addPeopleAdminsOnly;
  bool leave = false;

  bool isEmpty() const;
};

// A network of the inbox as the group drawer needs it. The inbox is not in the app yet, so nothing opens
// the drawer; its networks will implement this.
class GroupNetwork {
 public:
  virtual ~GroupNetwork() = default;
  virtual std::string id() const = 0;
  virtual std::string name() const = 0;
  virtual std::vector<core::InboxContact> contacts() const = 0;
  // None when the chat is not a group this network lets the app change.
  virtual base::Task<std::optional<GroupDetails>> groupDetails(std::string chatId) = 0;
  // The group's details after the change; none when the group is gone for the user.
  virtual base::Task<std::optional<GroupDetails>> changeGroup(std::string chatId, GroupChange change) = 0;
};

}  // namespace people
