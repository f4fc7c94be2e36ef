#pragma once

#include <memory>
#include <string>

#include "app/people/ui/add_me/add_me_link.h"
#include "engine/ui/component.h"

namespace people {

// The relays as asking about an add-me link needs them. The network service that knows them is not
// reachable from here yet: the absent one stands for the built-in default relay with no home relays,
// where a plain username is asked for and no note is needed.
class AddMeRelays {
 public:
  virtual ~AddMeRelays() = default;
  static AddMeRelays& instance();
  static void install(std::shared_ptr<AddMeRelays> relays);
  virtual AddPlanRelays now() const { return {}; }
};

// Checks an opened add-me link and asks whether to send its owner a friend request; the request goes
// through the people service. Returns at once.
void askToAdd(engine::ui::BuildContext& context, const std::string& link);

}  // namespace people
