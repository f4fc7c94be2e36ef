#pragma once

#include <string_view>

#include "engine/ui/geometry.h"

namespace vendrel {
class Tokens;
}

namespace core {

// The retro chrome's palette, read from the looks' tokens with their fallbacks; made afresh where needed.
struct DialupColors {
  static DialupColors of(const vendrel::Tokens& tokens);
  // A person's name colour in the retro chrome: one of six, by the short-id hash of their id.
  engine::ui::Color nameFor(std::string_view id) const;

  engine::ui::Color chrome, onChrome, bevelHi, bevelLo, bevelShadow, bevelDark, titlebar, titlebarEnd,
      titlebarInk, paper, ink, ink3, ink4, nameMine, nameTheirs, names[6], lineMine, lineTheirs,
      titlebarClose, tooltip, onTooltip, highlight, onHighlight;
  bool dark = false;
};

}  // namespace core
