#pragma once

#include <string>

#include "engine/ui/component.h"

namespace people {

// A username as the people service takes it: trimmed, lower case, without leading "@".
std::string tidyHandle(const std::string& text);
// ^[a-z0-9][a-z0-9._]{2,19}$ without "..".
bool goodUsername(const std::string& name);
// A username, optionally followed by "@" and a relay host.
bool goodAddress(const std::string& handle);
std::string addFriendWords(const std::string& username);
std::string addUnreachedWords(const std::string& username, const std::string& why);

// The drawer where the user types a username and sends a friend request (or first claims a username).
class AddFriendDrawer : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

void showAddFriendDrawer(engine::ui::BuildContext& context);

}  // namespace people
