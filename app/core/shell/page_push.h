#pragma once

#include <functional>
#include <memory>

#include "engine/ui/component.h"
#include "engine/ui/navigator.h"

namespace core {

// Pushes a full page built by `builder` on the navigator: it slides in from one full width to the right
// on an ease-out cubic curve and back out on an ease-in cubic one, 260 ms in and 220 ms out, at once under
// the dial-up chrome (read from `context`) or when the desktop asks for less motion. Answers the route,
// whose onPopped hears it go.
std::shared_ptr<engine::ui::PageRoute> pushOn(
    engine::ui::NavigatorState& navigator, engine::ui::BuildContext& context,
    std::function<engine::ui::Child(engine::ui::BuildContext&)> builder);

// The same on the navigator nearest to `context`; null when there is none.
std::shared_ptr<engine::ui::PageRoute> push(
    engine::ui::BuildContext& context, std::function<engine::ui::Child(engine::ui::BuildContext&)> builder);

}  // namespace core
