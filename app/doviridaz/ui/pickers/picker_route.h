#pragma once

#include <functional>

#include "engine/ui/component.h"

namespace doviridaz {

// Shows a picker's sheet at the bottom centre of the window over the sheet scrim, in the window's top
// overlay: it slides up in 220 ms and back down in 180 ms (at once under reduced motion), and closes on a tap
// on the scrim, on Escape or on the desktop's back action. The builder gets the way to close it; `closed`
// hears once, after the sheet has gone, whichever way it went. The sheet sizes itself (`height` is how far it
// slides) and takes the keyboard focus itself.
void showPickerSheet(
    engine::ui::BuildContext& context, double height,
    std::function<engine::ui::Child(engine::ui::BuildContext&, std::function<void()> close)> builder,
    std::function<void()> closed = {});

}  // namespace doviridaz
