#pragma once

#include <string>

#include "app/people/service/people_service.h"
#include "engine/ui/component.h"

namespace people {

// The second line of a friend request: who the requester is, as far as the relay could check.
std::string requestLine(const Buddy& buddy);

// The friend requests waiting for an answer and the ones this user sent, at the top of the contacts list;
// nothing at all when there are none.
class UsernameFriends : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

}  // namespace people
