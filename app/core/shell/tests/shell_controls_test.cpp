#include <gtest/gtest.h>

#include "app/core/shell/drawer_head.h"
#include "app/core/shell/hover_tip.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/tests/shell_fixture.h"
#include "app/core/shell/unread_badge.h"

namespace core {
namespace {

namespace ui = engine::ui;

using ShellControlsTest = ShellFixture;

TEST_F(ShellControlsTest, RingTipsWaitForThePointerToRest) {
  start({1280, 800});
  ui::Offset ring = h.byKey("rail-contacts").center();
  h.hover(ring);
  h.advance(ui::ms(300));
  EXPECT_FALSE(h.byText("Contacts").found());
  h.hover({600, 400});
  h.advance(ui::ms(300));
  EXPECT_FALSE(h.byText("Contacts").found());  // left within 450 ms: never shown
  h.hover(ring);
  h.advance(ui::ms(500));
  EXPECT_TRUE(h.byText("Contacts").found());
  h.hover({600, 400});
  h.pump();
  EXPECT_FALSE(h.byText("Contacts").found());
}

TEST_F(ShellControlsTest, IconTapBadgeAndDrawerHead) {
  int taps = 0;
  auto enabled = ui::keyed("on", std::make_shared<IconTap>("x", "Close", [&] { ++taps; }));
  auto disabled = ui::keyed("off", std::make_shared<IconTap>("x", "Close", nullptr));
  auto badge = std::make_shared<UnreadBadge>(120, ui::Color{1, 1, 1, 1});
  auto mention = std::make_shared<UnreadBadge>(0, ui::Color{0, 0, 0, 1});
  mention->mention = true;
  auto head = std::make_shared<DrawerHead>("Group", "drawer-close");
  head->subtitle = "3 people";
  bool closed = false;
  head->onClose = [&] { closed = true; };
  shellPages().contacts = [=](ui::BuildContext&) -> ui::Child {
    auto column = std::make_shared<ui::Column>(ui::Children{head, enabled, disabled, badge, mention});
    return std::make_shared<ZelkoPage>("Controls", column);
  };
  start({1280, 800});
  shell().contacts();
  h.settle();
  h.tap(h.byKey("on"));
  h.tap(h.byKey("off"));
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(h.byText("99+").found());
  EXPECT_TRUE(h.byText("@").found());
  EXPECT_TRUE(h.byText("3 people").found());
  h.tap(h.byKey("drawer-close"));
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace core
