#pragma once

#include <optional>

#include "engine/ui/events.h"
#include "engine/ui/geometry.h"

namespace core {

// The last right click of the app, handed out once within two seconds, so that a choice list asked for by
// that click opens as a menu at the pointer.
class RightClick {
 public:
  // Every pointer-down of the app passes here: a mouse press with the secondary button is kept, any
  // other press forgets it.
  static void pressed(const engine::ui::PointerEvent& event, engine::ui::Micros now);
  static std::optional<engine::ui::Offset> take(engine::ui::Micros now);
  static void forget();
};

}  // namespace core
