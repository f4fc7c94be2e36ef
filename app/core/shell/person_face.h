#pragma once

#include "app/core/records/person.h"
#include "engine/ui/component.h"

namespace core {

// The round (or square) face of a person: their initials on their hue's wash, or the person icon when the
// name gives no initials. Pictures come in with the avatar of the conversation list.
class PersonFace : public engine::ui::StatelessComponent {
 public:
  PersonFace(Person person, double size) : person(std::move(person)), size(size) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  Person person;
  double size;
  bool square = false;
};

}  // namespace core
