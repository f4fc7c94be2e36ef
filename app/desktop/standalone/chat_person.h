#pragma once

#include <string>
#include <vector>

namespace desktop {

// What the username chats read of a person in the friends list: username, id, public key (Base64),
// display name, standing ("yes" for a friend, "asked", "invited") and picture (Base64, may be empty).
struct ChatPerson {
  std::string username;
  std::string id;
  std::string key;
  std::string name;
  std::string standing;
  std::string picture;

  bool isFriend() const { return standing == "yes"; }
  // The display name, or the username when it is empty, as a bare name.
  std::string shown() const;
};

// Of the people sharing a username (compared without case), the one kept: the first in list order.
std::vector<const ChatPerson*> onePerUsername(const std::vector<ChatPerson>& people);

}  // namespace desktop
