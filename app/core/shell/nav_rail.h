#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/shell/nav_ring.h"
#include "engine/ui/component.h"

namespace core {

struct ShellInk;

// The column of navigation down the window's start edge: Home, a rule, then the rings of the foot.
// Circles stand between Home and the foot once the circles part of the app exists.
class NavRail : public engine::ui::StatelessComponent {
 public:
  NavRail(NavItem home, std::vector<NavItem> foot, std::string active,
          std::function<void(const std::string&)> onGo)
      : home(std::move(home)), foot(std::move(foot)), active(std::move(active)), onGo(std::move(onGo)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  static double width(const ShellInk& ink);

  NavItem home;
  std::vector<NavItem> foot;
  std::string active;
  std::function<void(const std::string&)> onGo;
  NavMenu menu;
};

// The floating bar of rings at the foot of the list; `vertical` stands it upright at the end edge.
class NavPill : public engine::ui::StatelessComponent {
 public:
  NavPill(std::vector<NavItem> items, std::string active, std::function<void(const std::string&)> onTap)
      : items(std::move(items)), active(std::move(active)), onTap(std::move(onTap)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  static double inset(const ShellInk& ink);
  static double clearance(const ShellInk& ink);
  static double railWidth(const ShellInk& ink);
  static double railHeight(const ShellInk& ink, int rings);

  std::vector<NavItem> items;
  std::string active;
  std::function<void(const std::string&)> onTap;
  bool vertical = false;
  NavMenu menu;
};

}  // namespace core
