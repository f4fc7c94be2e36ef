#pragma once

#include <functional>

#include "engine/ui/component.h"

namespace people {

// Everybody the user can start a conversation with: friends in the app, the facade's contacts for the
// search and the contacts of outside networks, one row per person; a press opens the conversation.
class ContactsScreen : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// Where the contacts screen leads that is not built in this app yet: the blocked list and the add-friend
// drawer. An empty one leaves its button out.
struct ContactsSeams {
  std::function<engine::ui::Child(engine::ui::BuildContext&)> blocked;
  std::function<void(engine::ui::BuildContext&)> addFriend;
};
ContactsSeams& contactsSeams();

// Gives the shell its "contacts" place.
void offerContactsToTheShell();

}  // namespace people
