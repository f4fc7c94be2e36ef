#include "app/core/shell/menu_at.h"

#include <algorithm>

namespace core {

engine::ui::Offset menuAt(engine::ui::Size screen, engine::ui::Size menu, engine::ui::Offset at,
                          double margin) {
  double x = at.x, y = at.y;
  if (x + menu.width > screen.width - margin) x -= menu.width;
  if (y + menu.height > screen.height - margin) y -= menu.height;
  x = std::clamp(x, margin, std::max(margin, screen.width - margin - menu.width));
  y = std::clamp(y, margin, std::max(margin, screen.height - margin - menu.height));
  return {x, y};
}

}  // namespace core
