#pragma once

#include <string_view>

#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"
#include "engine/ui/text.h"
#include "vendrel/src/tokens/tokens.h"

namespace core {

// The app's colours and lengths for the shell's parts, read once per build from the nearest tokens. The
// looks' sheets name them ("app-ink", "app-ring", ...); a sheet that does not falls back to the kit's own.
struct ShellInk {
  static ShellInk of(engine::ui::BuildContext& context);
  static ShellInk of(const vendrel::Tokens& tokens);

  const vendrel::Tokens* tokens = nullptr;
  engine::ui::Color bg, ink, ink2, ink3, ink4, paper, paper2, paper3, accent, onAccent, rule, railRule,
      danger, border, borderStrong, borderSubtle, scrim;
  double ring = 44, railRing = 44, line = 1, hairline = 1;
  bool bevel = false;  // the dial-up chrome
  bool dark = false;
  double space(int step) const { return tokens->space(step); }
  double rem(double count) const { return count * 16; }
  // A text style of a size word ("sm", "lg", "2xl") and weight word in a colour.
  engine::ui::TextStyle text(std::string_view size, engine::ui::Color color,
                             std::string_view weight = "regular") const;
};

// An icon of the catalogue by name; a missing name draws a plain circle rather than nothing.
const corvel_icons::LucideIcon& iconNamed(std::string_view name);

}  // namespace core
