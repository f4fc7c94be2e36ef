#include "app/core/shell/app_shell.h"

#include <gtest/gtest.h>

#include "app/core/shell/pane_width.h"
#include "app/core/shell/tests/shell_fixture.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/events.h"

namespace core {
namespace {

namespace ui = engine::ui;

using AppShellTest = ShellFixture;

TEST_F(AppShellTest, RailOffersOnlyPlacesThatExist) {
  start({1280, 800});
  EXPECT_TRUE(h.byKey("rail-home").found());
  EXPECT_TRUE(h.byKey("rail-contacts").found());
  EXPECT_TRUE(h.byKey("rail-settings").found());
  EXPECT_FALSE(h.byKey("rail-new").found());  // no compose or new group yet: no ring, not a dead one
  shellPages().newGroup = [](ui::BuildContext&) -> ui::Child {
    return std::make_shared<ZelkoPage>("New group", nullptr);
  };
  shell().unreadCount.set(1);
  h.settle();
  EXPECT_TRUE(h.byKey("rail-new").found());
  EXPECT_TRUE(h.byKey("rail-home").found());
  EXPECT_EQ(h.byKey("rail-home").size(), 1u);
  EXPECT_LT(h.byKey("rail-home").center().y, h.byKey("rail-new").center().y);  // Home stays on top
  EXPECT_TRUE(h.byText("Messages").found());
  EXPECT_TRUE(shell().wide());

  shellPages().settingsList = nullptr;
  shell().unreadCount.set(3);
  h.settle();
  EXPECT_FALSE(h.byKey("rail-settings").found());
  EXPECT_TRUE(h.byKey("badge-messages").found());
}

TEST_F(AppShellTest, KeysGoPlacesAndHistoryStepsBack) {
  start({1280, 800});
  press('2', ui::kControl);
  EXPECT_EQ(shell().paneShowing(), "contacts");
  EXPECT_TRUE(h.byText("Contacts").found());
  EXPECT_FALSE(h.byKey("page-back").found());  // the pane's root beside the list has no back arrow
  press('w', ui::kControl);
  EXPECT_FALSE(shell().pageShown());
  press(0x5b, ui::kControl);  // back
  EXPECT_EQ(shell().paneShowing(), "contacts");
  press(0x5d, ui::kControl);  // forward
  EXPECT_FALSE(shell().pageShown());
  EXPECT_FALSE(shell().forward());
}

TEST_F(AppShellTest, SettingsBesideTheListOnAWideWindowAndAloneOnANarrowOne) {
  start({1280, 800});
  press(0x2c, ui::kControl);
  EXPECT_TRUE(shell().settingsListShown());
  EXPECT_EQ(shell().settingsSection.value(), "look");
  EXPECT_TRUE(h.byText("Section look").found());
  press('w', ui::kControl);  // closes the settings, list and page
  EXPECT_FALSE(shell().settingsListShown());
  EXPECT_FALSE(shell().pageShown());

  h.resize({480, 800});
  ui::MediaData media;
  media.size = {480, 800};
  h.root().setMedia(media);
  h.settle();
  press(0x2c, ui::kControl);
  EXPECT_TRUE(shell().settingsListShown());
  EXPECT_FALSE(shell().pageShown());
}

TEST_F(AppShellTest, StepsThroughTheListAndJumpsWithTheSwitcher) {
  start({1280, 800});
  press(ui::keys::down, ui::kAlt);
  EXPECT_EQ(list.opened, (std::vector<std::int64_t>{11}));
  press(ui::keys::up, ui::kAlt);
  EXPECT_EQ(list.opened.back(), 13);

  press('k', ui::kControl);
  ASSERT_TRUE(shell().switcherOpen());
  EXPECT_TRUE(h.byKey("switch-c:11").found());
  EXPECT_TRUE(h.byKey("switch-go:contacts").found());
  EXPECT_FALSE(h.byKey("switch-go:archive").found() && !shellPages().conversations);
  h.typeText("bo");
  h.settle();
  EXPECT_FALSE(h.byKey("switch-c:11").found());
  press(ui::keys::enter);
  EXPECT_FALSE(shell().switcherOpen());
  EXPECT_EQ(list.opened.back(), 12);

  press('k', ui::kControl);
  h.typeText("zzzz");
  h.settle();
  EXPECT_TRUE(h.byText("Nothing by that name").found());
  press(ui::keys::escape);
  EXPECT_FALSE(shell().switcherOpen());
}

TEST_F(AppShellTest, NarrowWindowCoversTheListWithThePage) {
  start({420, 800});
  EXPECT_FALSE(shell().wide());
  shell().contacts();
  h.settle();
  EXPECT_TRUE(h.byKey("page-back").found());  // over the list, the page offers its way back
  EXPECT_FALSE(shell().toggleSide());
  h.tap(h.byKey("page-back"));
  h.settle();
  EXPECT_FALSE(shell().pageShown());
}

TEST_F(AppShellTest, AsideBelongsToThePageThatAskedForIt) {
  start({1280, 800});
  ShellAside aside{"info", [](ui::BuildContext&, std::function<void()>) -> ui::Child {
                     return std::make_shared<ui::Text>("Aside");
                   }};
  EXPECT_FALSE(shell().openAside(aside));
  shell().contacts();
  h.settle();
  EXPECT_TRUE(shell().openAside(aside));
  h.settle();
  EXPECT_TRUE(h.byKey("shell-aside").found());
  shell().closeAside("other");
  h.settle();
  EXPECT_EQ(shell().asideOpen(), "info");
  shell().openThread(12, {});
  h.settle();
  EXPECT_FALSE(h.byKey("shell-aside").found());
  EXPECT_EQ(AppShellState::current()->paneThread(), 12);
}

TEST_F(AppShellTest, SplitHandleResizesAndKeepsTheListWidth) {
  start({1280, 800});
  ui::Finder handle = h.byKey("shell-split");
  ASSERT_TRUE(handle.found());
  h.drag(handle.center(), {-60, 0});
  h.settle();
  EXPECT_EQ(PaneWidth::of(settings, "list"), 320);
  EXPECT_NEAR(h.byKey("shell-side").rect().width, 320 - 1, 0.5);
}

TEST_F(AppShellTest, ToggleHidesTheListBesideAPage) {
  start({1280, 800});
  EXPECT_FALSE(shell().toggleSide());
  shell().contacts();
  h.settle();
  press(0x5c, ui::kControl);
  EXPECT_TRUE(shell().sideHidden());
  EXPECT_TRUE(shell().history().sideHidden());
}

TEST_F(AppShellTest, PicturesWideAndNarrow) {
  start({1920, 1080});
  shell().contacts();
  h.settle();
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/shell_wide.png"));
  press('k', ui::kControl);
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/shell_switcher.png"));
  press(ui::keys::escape);
  settings.set("dev_nav_style", "dock");
  h.resize({420, 860});
  ui::MediaData media;
  media.size = {420, 860};
  h.root().setMedia(media);
  shell().close();
  h.settle();
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/shell_narrow.png"));
}

}  // namespace
}  // namespace core

namespace core {
namespace {

class ArchiveTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    calls = std::make_shared<MemoryCalls>();
    Sms::instance().install(calls);
  }
  void settleAll() {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.settle();
    }
  }
  std::shared_ptr<MemoryCalls> calls;
};

TEST_F(ArchiveTest, MenuRowsFollowTheCount) {
  start({1280, 800});
  shell().archivedCount.set(0);
  ui::Children rows = shell().archiveRows();
  EXPECT_EQ(rows.size(), 2u);  // heading and "Mark all as read"
  shell().archivedCount.set(1);
  EXPECT_EQ(shell().archiveRows().size(), 3u);
}

TEST_F(ArchiveTest, MarkingTheArchiveReadCountsFailures) {
  start({1280, 800});
  calls->on("conversationsPage", [](const base::Json&) {
    return base::Json{{"items",
                       {{{"id", 1}, {"date", 5}, {"unread", true}},
                        {{"id", 2}, {"date", 4}, {"unread", true}},
                        {{"id", 3}, {"date", 3}}}}};
  });
  calls->on("markRead", [](const base::Json& args) -> base::Json {
    if (args.value("thread", 0) == 2) throw zelko::Failure("gone");
    return nullptr;
  });
  const long long changesBefore = shell().paneChanges.value();
  shell().archiveRead();
  settleAll();
  EXPECT_TRUE(h.byText("1 marked as read; 1 could not be").found());
  EXPECT_EQ(shell().paneChanges.value(), changesBefore + 1);
  EXPECT_EQ(shell().archivedUnread.value(), 2);

  calls->on("conversationsPage", [](const base::Json&) {
    return base::Json{{"items", base::Json::array()}};
  });
  h.advance(ui::ms(6000));
  shell().archiveRead();
  settleAll();
  EXPECT_TRUE(h.byText("Nothing is unread in the archive").found());
}

}  // namespace
}  // namespace core
