#pragma once

#include <string>
#include <string_view>

#include "engine/ui/component.h"
#include "engine/ui/element.h"

namespace core {

// A user name as shown: without blanks around it and without the "@"s in front.
std::string bareName(std::string_view username);

// The ways a name cosmetic paints a display name.
enum class NameStyle { gradient, shader, texture, thruster, glow, shimmer, rainbow, frame };
// "NameStyle." and the member's name.
std::string toString(NameStyle style);

// A friend whose user name the username watch follows.
struct WatchedName {
  WatchedName(std::string username, std::string id) : username(std::move(username)), id(std::move(id)) {}
  std::string username;
  std::string id;
};

// Gives a tappable part of a screen a plain name for usage counting; draws nothing of its own.
class UsageName : public engine::ui::StatelessComponent {
 public:
  UsageName(std::string name, engine::ui::Child child) : name(std::move(name)), child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext&) const override { return child; }

  // The name of the nearest marker at or above a tapped element; empty when there is none.
  static std::string nearest(const engine::ui::Element& tapped);

  std::string name;
  engine::ui::Child child;
};

}  // namespace core
