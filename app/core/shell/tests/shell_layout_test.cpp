#include "app/core/shell/shell_layout.h"

#include <gtest/gtest.h>

namespace core {
namespace {

ShellLayoutInput window(double width, double height = 800) {
  ShellLayoutInput in;
  in.width = width;
  in.height = height;
  return in;
}

TEST(ShellLayout, WideAndRoomyThresholds) {
  EXPECT_TRUE(layOutShell(window(640)).wide);
  EXPECT_FALSE(layOutShell(window(639.9)).wide);
  ShellLayoutInput railed = window(1000 + 72);
  railed.rail = true;
  railed.railWidth = 72;
  EXPECT_TRUE(layOutShell(railed).roomy);
  railed.width -= 0.5;
  EXPECT_FALSE(layOutShell(railed).roomy);
}

TEST(ShellLayout, SideWidths) {
  EXPECT_EQ(layOutShell(window(1200)).side, 380);
  EXPECT_EQ(layOutShell(window(700)).side, 320);
  ShellLayoutInput stored = window(900);
  stored.listWidth = 600;
  EXPECT_EQ(layOutShell(stored).side, 540);
  EXPECT_EQ(layOutShell(stored).paneStart, 541);
  stored.width = 500;
  EXPECT_FALSE(layOutShell(stored).wide);
  EXPECT_EQ(layOutShell(stored).side, 500);
  EXPECT_EQ(layOutShell(stored).paneStart, 0);
}

TEST(ShellLayout, HiddenSideOnlyBesideAPageOnAWideWindow) {
  ShellLayoutInput in = window(1200);
  in.sideHiddenAsked = true;
  EXPECT_FALSE(layOutShell(in).sideHidden);
  in.pageShown = true;
  ShellLayout out = layOutShell(in);
  EXPECT_TRUE(out.sideHidden);
  EXPECT_EQ(out.side, 0);
  EXPECT_EQ(out.paneStart, 0);
  EXPECT_TRUE(out.canToggle);
}

TEST(ShellLayout, AsideInlineFromSixHundred) {
  ShellLayoutInput in = window(0);
  in.pageShown = true;
  in.asideAsked = true;
  in.width = 599 + 381;  // side 380 + rule
  in.listWidth = 380;
  // V = 980; side clamps to max(260, 620) so 380 stays.
  ShellLayout out = layOutShell(in);
  EXPECT_EQ(out.paneArea, 599);
  EXPECT_FALSE(out.asideInline);
  EXPECT_EQ(out.end, 599);
  in.width += 1;
  out = layOutShell(in);
  EXPECT_TRUE(out.asideInline);
  EXPECT_EQ(out.end, 300);
  EXPECT_EQ(out.paneWidth, 600 - 301);
  in.members = true;
  EXPECT_FALSE(layOutShell(in).asideVisible);
}

TEST(ShellLayout, MembersAsideOnANarrowWindow) {
  ShellLayoutInput in = window(300);
  in.members = true;
  in.membersDefault = 272;
  EXPECT_DOUBLE_EQ(layOutShell(in).end, 0.86 * 300);
  EXPECT_EQ(membersWidthAt(272, std::nullopt, 900), 272);
  EXPECT_EQ(membersWidthAt(272, 900, 900), 539);
  EXPECT_EQ(membersWidthAt(272, 10, 900), 200);
}

}  // namespace
}  // namespace core
