#pragma once

#include <cstdint>
#include <string>

#include "app/doviridaz/presence/inbox_presence.h"

namespace doviridaz {

// How the presence dot of an active presence looks, for the screen part that draws it.
struct PresenceDotLook {
  enum class Mark { none, bar, crescent };

  std::uint32_t fill = 0;  // ARGB
  std::string label;       // the accessibility label
  std::string key;         // "presence-" and the state
  Mark mark = Mark::none;
  double border = 0;  // in the background colour
  // The bar's size, or the cutting circle's diameter and centre (in -1..1 of the dot) for the crescent.
  double markWidth = 0;
  double markHeight = 0;
  double markX = 0;
  double markY = 0;
};

// Busy before online before away; `size` is the dot's diameter in logical pixels.
PresenceDotLook presenceDotLook(const InboxPresence& presence, double size);

}  // namespace doviridaz
