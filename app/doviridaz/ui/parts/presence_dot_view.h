#pragma once

#include "app/doviridaz/presence/inbox_presence.h"
#include "engine/ui/component.h"

namespace doviridaz {

// The small dot that says a person is online, busy or away, ringed in the background colour. Its
// accessibility label is the state ("Online on Corvel"), its key "presence-" and the state.
class PresenceDot : public engine::ui::StatelessComponent {
 public:
  PresenceDot(InboxPresence presence, double size) : presence(std::move(presence)), size(size) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  InboxPresence presence;  // an active one
  double size;             // the diameter in logical pixels
};

}  // namespace doviridaz
