#include "app/doviridaz/ui/thread/jump_to_latest.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/render_component.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

struct Chat {
  int rows = 400;
  std::vector<std::string> incoming;  // newest first
};

struct JumpTest : ::testing::Test {
  ui::Harness h{{400, 700}};
  std::string spot = "sms:77";
  ChatScrollController c{[this] { return spot; }};
  std::shared_ptr<Chat> chat = std::make_shared<Chat>();

  void TearDown() override {
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    ScrollMemory::forgetAll("");
    RowHeights::forgetAll("");
  }
  ui::Child app() {
    auto data = chat;
    auto list = std::make_shared<ChatListView>(
        c, spot, data->rows,
        [](int i) -> ui::Child {
          return ui::keyed(ui::Key("row-" + std::to_string(i)),
                           std::make_shared<ui::SizedBox>(std::nullopt, 50.0));
        },
        [](int i) { return "m:" + std::to_string(i); });
    auto jump = std::make_shared<JumpToLatest>(
        c, spot,
        [data](int i) -> std::optional<std::string> {
          if (i < static_cast<int>(data->incoming.size())) return data->incoming[i];
          return std::nullopt;
        },
        ui::EdgeInsets{0, 0, 16, 16}, list);
    return settings::testing::themed(jump);
  }
  void open() {
    h.pump(app());
    h.pump();
  }
  double arrowOpacity() {
    auto f = h.byKey(ui::Key("jump-to-latest"));
    if (!f.found()) return -1;
    for (ui::Element* e = &f.first(); e; e = e->parent())
      if (auto* o = dynamic_cast<const ui::Opacity*>(&e->component())) return o->opacity;
    return -1;
  }
};

TEST_F(JumpTest, FirstOpenStartsAtTheNewestEndWithoutTheArrow) {
  chat->incoming = {"sms:9"};
  open();
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_EQ(arrowOpacity(), 0);
  c.jumpTo(100);
  h.pump();
  chat->incoming.insert(chat->incoming.begin(), "sms:10");
  h.pump(app());
  h.pump();
  // sms:9 was seen at the newest end, so only the new one counts.
  EXPECT_EQ(arrowOpacity(), 1);
  EXPECT_TRUE(h.byText("1").found());
}

TEST_F(JumpTest, ArrowShowsBeyondOneScreen) {
  open();
  c.jumpTo(300);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 0);
  c.jumpTo(701);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 1);
  c.jumpTo(60);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 1) << "stays until the newest end";
  c.jumpTo(40);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, ReturnsToTheRememberedPlaceUnderTheSameFit) {
  open();
  c.jumpTo(3000);
  h.pump();
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  auto kept = ScrollMemory::of(spot);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->offset, 3000);
  EXPECT_EQ(kept->fit, "400|zelko|100");

  ChatScrollController again{[this] { return spot; }};
  ChatScrollController* was = &c;
  (void)was;
  auto list = std::make_shared<ChatListView>(
      again, spot, chat->rows,
      [](int) -> ui::Child { return std::make_shared<ui::SizedBox>(std::nullopt, 50.0); },
      [](int i) { return "m:" + std::to_string(i); });
  h.pump(settings::testing::themed(std::make_shared<JumpToLatest>(
      again, spot, [](int) { return std::optional<std::string>(); }, ui::EdgeInsets{}, list)));
  h.pump();
  EXPECT_EQ(again.pixels(), 3000);
  EXPECT_EQ(arrowOpacity(), 1) << "a resumed place shows the arrow at once";
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}

TEST_F(JumpTest, AnotherWidthForgetsThePlaceAndTheHeights) {
  ScrollMemory::keep(spot, "820|zelko|100", std::nullopt, 3000);
  auto table = RowHeights::named(spot);
  open();
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_FALSE(ScrollMemory::of(spot));
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, RestoreFollowsTheListWhileItLoadsThenGivesUp) {
  chat->rows = 20;  // 1000 pixels: the place at 3000 cannot be reached yet
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  EXPECT_NEAR(c.pixels(), 300, 0.01);
  chat->rows = 60;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 2300, 0.01);
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 3000, 0.01);
  EXPECT_FALSE(c.maxExtent() < 3000);
}

TEST_F(JumpTest, RestoreStopsWhenTheListStopsGrowing) {
  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  h.advance(ui::ms(2000));
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 300, 0.01) << "gave up and stays where it is";
}

TEST_F(JumpTest, ADragDuringTheRestoreStopsIt) {
  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  h.drag({200, 300}, {0, -100});
  double after = c.pixels();
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), after, 0.01);
}

TEST_F(JumpTest, BadgeCountsUpToNinetyNinePlus) {
  chat->incoming = {"sms:1"};
  open();
  c.jumpTo(100);
  h.pump();
  for (int i = 0; i < 150; ++i)
    chat->incoming.insert(chat->incoming.begin(), "sms:" + std::to_string(1000 + i));
  h.pump(app());
  h.pump();
  EXPECT_TRUE(h.byText("99+").found());
  EXPECT_EQ(JumpToLatest::badgeText(100), "99+");
  EXPECT_EQ(JumpToLatest::badgeText(99), "99");
}

TEST_F(JumpTest, PressingTheArrowGoesBackToTheNewestEnd) {
  chat->rows = 1000;
  chat->incoming = {"sms:1"};
  open();
  c.jumpTo(10000);
  h.pump();
  chat->incoming.insert(chat->incoming.begin(), "sms:2");
  h.pump(app());
  h.pump();
  h.tap(h.byKey(ui::Key("jump-to-latest")));
  EXPECT_NEAR(c.pixels(), 700, 80);
  h.advance(ui::ms(300));
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_FALSE(h.byText("1").found());
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, LeavingRemembersOnlyAPlaceAwayFromTheNewestEnd) {
  open();
  c.jumpTo(40);
  h.pump();
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  EXPECT_FALSE(ScrollMemory::of(spot));

  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  ChatScrollController again{[this] { return spot; }};
  auto list = std::make_shared<ChatListView>(
      again, spot, chat->rows,
      [](int) -> ui::Child { return std::make_shared<ui::SizedBox>(std::nullopt, 50.0); },
      [](int i) { return "m:" + std::to_string(i); });
  h.pump(settings::testing::themed(std::make_shared<JumpToLatest>(
      again, spot, [](int) { return std::optional<std::string>(); }, ui::EdgeInsets{}, list)));
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  EXPECT_EQ(ScrollMemory::of(spot)->offset, 3000) << "the place still wanted";
}

}  // namespace
}  // namespace doviridaz
