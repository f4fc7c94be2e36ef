#include <gtest/gtest.h>

#include "app/core/shell/archive_words.h"
#include "app/core/shell/initials.h"
#include "app/core/shell/menu_at.h"
#include "app/core/shell/nav_items.h"
#include "app/core/shell/pane_width.h"
#include "app/core/shell/quick_switch.h"
#include "app/core/shell/right_click.h"
#include "app/core/shell/window_title.h"
#include "app/core/state/app_state.h"

namespace core {
namespace {

namespace ui = engine::ui;

TEST(PaneWidth, KeepsWholePixelsOrNothing) {
  AppState state;
  PaneWidth::keep(state, "list", 312.6);
  EXPECT_EQ(state.choice("pane_width_list", "x"), "313");
  EXPECT_EQ(PaneWidth::of(state, "list"), 313);
  PaneWidth::keep(state, "list", std::nullopt);
  EXPECT_EQ(state.choice("pane_width_list", "x"), "");
  EXPECT_EQ(PaneWidth::of(state, "list"), std::nullopt);
  state.set("pane_width_members", "abc");
  EXPECT_EQ(PaneWidth::of(state, "members"), std::nullopt);
}

TEST(NavItems, StyleDockAndBadges) {
  AppState state;
  EXPECT_EQ(navStyleOf(state), NavStyle::rail);
  state.set("dev_nav_style", "dock");
  EXPECT_EQ(navStyleOf(state), NavStyle::dock);
  state.set("dev_nav_style", "sideways");
  EXPECT_EQ(navStyleOf(state), NavStyle::rail);

  NavFacts facts;
  facts.present = {"contacts"};
  facts.unread = 3;
  std::vector<NavItem> dock = appDock(facts);
  ASSERT_EQ(dock.size(), 2u);  // absent destinations have no ring
  EXPECT_EQ(dock[0].id, "messages");
  EXPECT_EQ(dock[0].badge, 3);
  facts.present = {"new", "contacts", "archive", "settings"};
  dock = appDock(facts);
  ASSERT_EQ(dock.size(), 5u);
  std::vector<NavItem> foot = railFoot(dock);
  ASSERT_EQ(foot.size(), 3u);
  EXPECT_EQ(foot[0].id, "new");
  EXPECT_EQ(foot[2].id, "settings");

  EXPECT_EQ(badgeText(0), std::nullopt);
  EXPECT_EQ(badgeText(99), "99");
  EXPECT_EQ(badgeText(100), "99+");
  EXPECT_EQ(activeRing(std::nullopt, false, true, false), "archive");
  EXPECT_EQ(activeRing(std::string("contacts"), true, false, false), "contacts");
  EXPECT_EQ(activeRing(std::nullopt, false, false, true), "circle");
}

TEST(QuickSwitch, EntriesAndTargets) {
  std::vector<SwitchConversation> conversations(450);
  for (int i = 0; i < 450; ++i)
    conversations[i] = {i + 1, i == 0 ? "" : "Chat", "Ann, Bo", {"+1", "+2"}, i == 0};
  auto entries = switchCommands(conversations, {"contacts", "settings", "shortcuts"});
  ASSERT_EQ(entries.size(), 400u + 4);
  EXPECT_EQ(entries[0].id, "c:1");
  EXPECT_EQ(entries[0].title, "Ann, Bo");
  EXPECT_EQ(entries[0].keywords, "+1 +2");
  EXPECT_EQ(entries[0].hint, "Unread");
  EXPECT_EQ(entries[400].id, "go:messages");
  EXPECT_EQ(entries[400].shortcut, "Ctrl+1");
  EXPECT_EQ(entries[401].id, "go:contacts");
  EXPECT_EQ(entries[402].id, "go:settings");
  EXPECT_EQ(entries[403].id, "go:shortcuts");  // shortcuts live in settings

  EXPECT_EQ(readSwitch("c:42")->thread, 42);
  EXPECT_EQ(readSwitch("c:4x"), std::nullopt);
  EXPECT_EQ(readSwitch("go:archive")->place, "archive");
}

TEST(WindowTitles, PageTitlesWinWhileCurrent) {
  WindowTitles titles;
  int inbox = titles.add("  Inbox  ", true);
  titles.add("Settings", false);
  titles.add("   ", true);
  EXPECT_EQ(titles.pick(), "Inbox");
  titles.update(inbox, "  Inbox  ", true, false);
  EXPECT_EQ(titles.pick(), "Settings");
}

TEST(RightClick, HandedOutOnceWithinTwoSeconds) {
  ui::PointerEvent right;
  right.buttons = ui::kSecondaryButton;
  right.position = {10, 20};
  RightClick::pressed(right, 1'000'000);
  EXPECT_EQ(RightClick::take(3'000'000)->x, 10);
  EXPECT_EQ(RightClick::take(3'000'000), std::nullopt);
  RightClick::pressed(right, 0);
  EXPECT_EQ(RightClick::take(2'100'000), std::nullopt);
  RightClick::pressed(right, 0);
  ui::PointerEvent left;
  RightClick::pressed(left, 1);
  EXPECT_EQ(RightClick::take(2), std::nullopt);
  right.kind = ui::PointerKind::touch;
  RightClick::pressed(right, 0);
  EXPECT_EQ(RightClick::take(1), std::nullopt);
}

TEST(MenuAt, OpensAwayFromEdges) {
  ui::Offset corner = menuAt({800, 600}, {200, 300}, {790, 590}, 8);
  EXPECT_EQ(corner.x, 590);
  EXPECT_EQ(corner.y, 290);
  ui::Offset tall = menuAt({800, 600}, {200, 584}, {100, 100}, 8);
  EXPECT_EQ(tall.y, 8);
}

TEST(SmallTexts, InitialsBadgesArchive) {
  EXPECT_EQ(initials("  ann  bo  cy "), "AC");
  EXPECT_EQ(initials("ann"), "A");
  EXPECT_EQ(initials("9lives"), "");
  EXPECT_EQ(initials("\xF0\x9F\x98\x80 x"), "X");
  EXPECT_EQ(unreadBadgeText(100, false), "99+");
  EXPECT_EQ(unreadBadgeText(0, true), "@");
  EXPECT_EQ(unreadBadgeSpoken(0, true), "Mentions you");
  EXPECT_EQ(unreadBadgeSpoken(3, true), "Mentions you, 3 unread");
  EXPECT_EQ(archiveHeading(0), "Archive \u00b7 nothing archived");
  EXPECT_EQ(archiveHeading(1), "Archive \u00b7 1 conversation");
  EXPECT_EQ(archiveReadWords(0, 0, 0).text, "Nothing is unread in the archive");
  ArchiveReadResult partly = archiveReadWords(2, 0, 1);
  EXPECT_EQ(partly.text, "1 marked as read; 1 could not be");
  EXPECT_TRUE(partly.danger);
  EXPECT_EQ(archiveReadWords(1, 0, 0).text, "1 conversation marked as read");
}

}  // namespace
}  // namespace core

#include "app/core/shell/docs_link.h"
#include "app/core/state/site_host.h"

namespace core {
namespace {

TEST(DocsLink, OnlyWithASite) {
  if (siteHosts().empty()) {
    EXPECT_EQ(docsAddress("backup"), std::nullopt);
  } else {
    EXPECT_EQ(docsAddress(""), "https://" + siteHosts().front() + "/docs/");
    EXPECT_EQ(docsAddress("backup"), "https://" + siteHosts().front() + "/docs/backup/");
  }
}

}  // namespace
}  // namespace core

#include "app/core/shell/dialup_colors.h"
#include "app/core/shell/zelko_hem.h"
#include "app/core/state/root_seams.h"
#include "vendrel/src/tokens/tokens.h"

namespace core {
namespace {

TEST(DialupColors, NamesByTheShortIdHash) {
  auto tokens = vendrel::Tokens::root(kitSheet(), {{"theme", "dark"}});
  DialupColors colors = DialupColors::of(*tokens);
  EXPECT_TRUE(colors.dark);
  EXPECT_EQ(colors.nameFor("+1 (555) 000-1234"), colors.nameFor("15550001234"));
}

TEST(ZelkoHem, LeadsInAndWavesToTheLeftEdge) {
  ZelkoHem hem{engine::ui::Color{1, 0, 0, 1}, 2, 8};
  engine::ui::Rect bounds = hem.path({100, 8}).bounds();
  EXPECT_DOUBLE_EQ(bounds.right(), 108);
  EXPECT_LE(bounds.left, 0);
  EXPECT_TRUE(hem.shouldRepaint({engine::ui::Color{1, 0, 0, 1}, 2, 4}));
  EXPECT_FALSE(hem.shouldRepaint({engine::ui::Color{0, 0, 1, 1}, 3, 8}));
}

}  // namespace
}  // namespace core
