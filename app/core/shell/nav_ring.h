#pragma once

#include <functional>

#include "app/core/shell/nav_items.h"
#include "engine/ui/component.h"

namespace core {

// The rows of a ring's menu, built when it opens; an empty list opens nothing.
using NavMenu = std::function<engine::ui::Children(engine::ui::BuildContext&, const std::string& id)>;

// One circular navigation button of the pill or the rail: its icon (the logo for Home), a badge, a hover
// tip, and a menu on right click or long press when the item has one.
class NavRing : public engine::ui::StatefulComponent {
 public:
  NavRing(NavItem item, bool active, std::function<void()> onTap)
      : item(std::move(item)), active(active), onTap(std::move(onTap)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  NavItem item;
  bool active;
  std::function<void()> onTap;
  bool rail = false;
  bool vertical = false;
  NavMenu menu;
};

}  // namespace core
