#pragma once

#include <optional>
#include <vector>

#include "app/core/records/person.h"
#include "app/doviridaz/presence/presence.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace core {
class Sms;
}

namespace doviridaz {

// The face of one person or of a group: one round face, or two overlapping ones for a group (only the
// first two drawn), with the presence dot of a single person and an optional network badge. A person's
// picture, once fetched and decoded aside at the size it is shown, takes the place of the initials. A
// screen reader hears the person's name and presence.
class Avatar : public engine::ui::StatefulComponent {
 public:
  Avatar(std::vector<core::Person> people, double size) : people(std::move(people)), size(size) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::vector<core::Person> people;
  double size;                                 // the face's diameter in logical pixels
  bool inList = false;                         // the conversation list's look
  engine::ui::Child networkMark;               // a small badge at the face's edge
  std::optional<engine::ui::Color> markColor;  // behind the badge; the background colour when none
  bool showPresence = true;
  // Where presence is asked; the app's own when none.
  const Presence* presence = nullptr;
  // Where contact pictures come from; the app's facade when none.
  core::Sms* sms = nullptr;
};

// What a screen reader says of an avatar.
std::string avatarLabel(const std::vector<core::Person>& people,
                        const std::optional<InboxPresence>& presence);

}  // namespace doviridaz
