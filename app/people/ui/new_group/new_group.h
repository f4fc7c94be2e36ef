#pragma once

#include "engine/ui/component.h"

namespace people {

// Making a friend group: an optional name, ticks on friends, and "Create", which opens the new group's
// conversation.
class NewGroupScreen : public engine::ui::StatefulComponent {
 public:
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// Gives the shell's "Start something new" its "New group" while friend groups can be made.
void offerNewGroupToTheShell();

}  // namespace people
