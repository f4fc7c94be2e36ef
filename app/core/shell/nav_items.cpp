#include "app/core/shell/nav_items.h"

#include "app/core/state/app_state.h"

namespace core {

NavStyle navStyleOf(const AppState& state) {
  std::string name = state.choice("dev_nav_style", "");
  if (name == "classic") return NavStyle::classic;
  if (name == "dock") return NavStyle::dock;
  return NavStyle::rail;
}

std::string navStyleName(NavStyle style) {
  switch (style) {
    case NavStyle::classic:
      return "classic";
    case NavStyle::dock:
      return "dock";
    default:
      return "rail";
  }
}

std::vector<NavItem> appDock(const NavFacts& facts) {
  std::vector<NavItem> all = {
      {"new", "plus", false, "New", std::nullopt, 0, false},
      {"messages", "", true, "Home", std::nullopt, facts.unread, false},
      {"contacts", "users", false, "Contacts", std::nullopt, facts.requests, false},
      {"archive", "archive", false, "Archive", std::nullopt, facts.archiveBadge, true},
      {"settings", "settings", false, "Settings", std::nullopt, facts.settingsBadge, true},
  };
  std::vector<NavItem> shown;
  for (NavItem& item : all) {
    if (item.id == "messages" || facts.present.count(item.id)) shown.push_back(std::move(item));
  }
  return shown;
}

std::vector<NavItem> railFoot(const std::vector<NavItem>& dock) {
  std::vector<NavItem> foot;
  for (const NavItem& item : dock) {
    if (item.id != "messages" && item.id != "archive") foot.push_back(item);
  }
  return foot;
}

std::optional<std::string> badgeText(int count) {
  if (count < 1) return std::nullopt;
  if (count >= 100) return "99+";
  return std::to_string(count);
}

std::string activeRing(const std::optional<std::string>& showing, bool settingsList, bool archiveList,
                       bool circlePage) {
  if (showing) return *showing;
  if (settingsList) return "settings";
  if (archiveList) return "archive";
  if (!circlePage) return "messages";
  return "circle";
}

}  // namespace core
