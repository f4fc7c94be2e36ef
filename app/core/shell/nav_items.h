#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace core {

class AppState;

// The three ways the main window offers navigation; the rail unless the developer pane chose another.
enum class NavStyle { classic, dock, rail };
NavStyle navStyleOf(const AppState& state);
std::string navStyleName(NavStyle style);

// One ring of the dock or the rail. The menu, when present, is built by the shell when the ring opens it.
struct NavItem {
  std::string id;
  std::string icon;  // an icon of the catalogue by name
  bool logo = false;
  std::string label;
  std::optional<std::string> shortLabel;
  int badge = 0;
  bool hasMenu = false;
};

// The destinations the dock and the rail may offer, in order. A destination no part of the app provides
// yet is left out: the table is data, and an absent place has no ring.
struct NavFacts {
  std::set<std::string>
      present;       // destination ids that have a screen: "new", "contacts", "archive", "settings"
  int unread = 0;    // the shell's unread count
  int requests = 0;  // waiting friend requests (0 while the phone is linked)
  int archiveBadge = 0;
  int settingsBadge = 0;
};
std::vector<NavItem> appDock(const NavFacts& facts);
// The rail's foot: the dock without Home and Archive.
std::vector<NavItem> railFoot(const std::vector<NavItem>& dock);

// The badge's text: nothing below 1, "99+" from 100.
std::optional<std::string> badgeText(int count);

// The destination that is current, first match: the pane's tag, the settings list, the archive list,
// messages when no circle page is on the side, else "circle" (no ring).
std::string activeRing(const std::optional<std::string>& showing, bool settingsList, bool archiveList,
                       bool circlePage);

}  // namespace core
