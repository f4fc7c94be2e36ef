#include "app/core/shell/page_push.h"

#include "app/core/shell/page_arrival.h"
#include "app/core/shell/shell_ink.h"

namespace core {

namespace ui = engine::ui;

std::shared_ptr<ui::PageRoute> pushOn(ui::NavigatorState& navigator, ui::BuildContext& context,
                                      std::function<ui::Child(ui::BuildContext&)> builder) {
  const bool bevel = ShellInk::of(context).bevel;
  auto route = std::make_shared<ui::PageRoute>([builder, bevel](ui::BuildContext& here) -> ui::Child {
    // Slid whatever the width: a pushed page always comes from the right.
    return std::make_shared<PageArrival>(false, builder(here), bevel ? 0 : PageArrival::kOpening);
  });
  route->opening = bevel ? 0 : PageArrival::kOpening;
  route->closing = bevel ? 0 : PageArrival::kClosing;
  navigator.push(route);
  return route;
}

std::shared_ptr<ui::PageRoute> push(ui::BuildContext& context,
                                    std::function<ui::Child(ui::BuildContext&)> builder) {
  ui::NavigatorState* navigator = ui::Navigator::maybeOf(context);
  if (!navigator) return nullptr;
  return pushOn(*navigator, context, std::move(builder));
}

}  // namespace core
