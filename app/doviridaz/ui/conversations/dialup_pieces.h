#pragma once

// Pieces of the retro chrome's dial-up look that the list screens share until the retro chrome brings its
// own: a bevelled well sunk into the chrome, and a raised push button.

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace vendrel {
class Tokens;
}

namespace doviridaz {

// `rings` bevels around the child: dark above and to the left, light below and to the right.
engine::ui::Child sunkenPanel(const vendrel::Tokens& tokens, engine::ui::Child child, int rings = 2);

// A raised push button with a label; inert (and dimmed) without an action.
engine::ui::Child raisedButton(const vendrel::Tokens& tokens, const std::string& label,
                               std::function<void()> action, double minWidth = 64, double height = 32);

// A raised push button of `width` × `height` showing one icon of the app's set, heard as `label`; the bevel
// turns inside out while pressed and a dotted ring marks keyboard focus.
engine::ui::Child raisedIconButton(const vendrel::Tokens& tokens, const std::string& icon,
                                   const std::string& label, std::function<void()> action, double width = 40,
                                   double height = 40);

}  // namespace doviridaz
