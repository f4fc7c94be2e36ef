#pragma once

#include <string>
#include <vector>

#include "app/core/records/people_gathering.h"
#include "app/core/shell/show_choices.h"
#include "engine/ui/component.h"

namespace people {

// The other ways to reach the person of a phone number: the same person's chats on the outside networks
// (matched by number, or by an unambiguous name), never the conversation the user is already in.
std::vector<core::Reach> otherReaches(const std::string& address, const std::string& name);

// One choice per way: a new text or a chat on the app for a number, a chat on a network for a contact.
std::vector<core::Choice> reachChoices(engine::ui::BuildContext& context, const std::string& name,
                                       const std::vector<core::Reach>& ways);

// Opens the conversation of one way; ends in a toast or silently when the screen has gone.
void openReach(engine::ui::BuildContext& context, const std::string& name, const core::Reach& way);

}  // namespace people
