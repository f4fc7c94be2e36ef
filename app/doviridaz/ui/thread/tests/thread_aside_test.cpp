#include "app/doviridaz/ui/thread/thread_aside.h"

#include <gtest/gtest.h>

#include "app/core/shell/when_texts.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(ThreadPlace, ByShellAndWidth) {
  EXPECT_EQ(threadPlace(false, false, false, 640), ThreadPlace::beside);
  EXPECT_EQ(threadPlace(false, false, false, 639), ThreadPlace::page);
  EXPECT_EQ(threadPlace(true, true, true, 300), ThreadPlace::aside);
  EXPECT_EQ(threadPlace(true, true, false, 300), ThreadPlace::beside);
  EXPECT_EQ(threadPlace(true, false, true, 2000), ThreadPlace::page);
}

TEST(ThreadTexts, CountsAndTimes) {
  EXPECT_EQ(threadCountText(0), "No replies yet");
  EXPECT_EQ(threadCountText(1), "1 reply");
  EXPECT_EQ(threadCountText(12), "12 replies");
  const std::int64_t now = 1'765'000'000'000'000;
  const std::int64_t s = 1'000'000, m = 60 * s, hr = 60 * m, d = 24 * hr;
  EXPECT_EQ(ago(now - 59 * s, now), "now");
  EXPECT_EQ(ago(now + 5 * m, now), "now");
  EXPECT_EQ(ago(now - 61 * m, now), "1h");
  EXPECT_EQ(ago(now - (23 * hr + 59 * m), now), "23h");
  EXPECT_EQ(ago(now - (6 * d + 23 * hr), now), "6d");
  EXPECT_EQ(ago(now - 7 * d, now), core::when::dayHeading(now - 7 * d, now));
  EXPECT_EQ(ThreadLine::oneLine("\n  \n "), "");
  EXPECT_EQ(ThreadLine::oneLine(" see\nyou "), "see you");
}

TEST(ThreadPanel, WidthBesideTheChat) {
  EXPECT_EQ(threadPanelWidth(1000), 400);
  EXPECT_EQ(threadPanelWidth(600), 300);
  EXPECT_EQ(threadPanelWidth(2000), 420);
}

struct ThreadViewsTest : ::testing::Test {
  ui::Harness h{{1000, 500}};
  void show(ui::Child c) { h.pump(settings::testing::themed(c)); }
};

TEST_F(ThreadViewsTest, BesideShowsBothOrOnlyThePanel) {
  auto chat = ui::keyed(ui::Key("chat"), std::make_shared<ui::ColoredBox>(ui::Color{1, 0, 0, 1}));
  auto panel = ui::keyed(ui::Key("panel"), std::make_shared<ui::ColoredBox>(ui::Color{0, 0, 1, 1}));
  show(std::make_shared<BesideThread>(chat, panel, ui::Color{0, 0, 0, 1}));
  EXPECT_EQ(h.byKey(ui::Key("panel")).rect().width, 400);
  EXPECT_EQ(h.byKey(ui::Key("chat")).rect().width, 599);
  h.resize({599, 500});
  h.pump();
  EXPECT_EQ(h.byKey(ui::Key("panel")).rect().width, 599);
  EXPECT_FALSE(h.byKey(ui::Key("chat")).found());
}

TEST_F(ThreadViewsTest, AsideHasItsHeaderAndCloses) {
  int closed = 0;
  show(std::make_shared<ThreadAside>(
      "Garden club", [&] { ++closed; }, std::make_shared<ui::SizedBox>(10, 10)));
  EXPECT_TRUE(h.byText("Thread").found());
  EXPECT_TRUE(h.byText("Garden club").found());
  EXPECT_TRUE(h.root().semantics().findByLabel("Thread"));
  h.tap(h.byKey(ui::Key("thread-panel-close")));
  EXPECT_EQ(closed, 1);
}

TEST_F(ThreadViewsTest, TheLineReadsAndOpens) {
  int opened = 0;
  auto line = std::make_shared<ThreadLine>(2, "Ana", "see\nyou", 1'765'000'000'000'000 - 120'000'000,
                                           [&] { ++opened; });
  line->now = 1'765'000'000'000'000;
  show(std::make_shared<ui::Align>(ui::Alignment::topLeft(), line));
  EXPECT_TRUE(h.byText("2 replies").found());
  EXPECT_TRUE(h.byText("see you").found());
  EXPECT_TRUE(h.byText("2m").found());
  EXPECT_TRUE(h.root().semantics().findByLabel("Open the thread, 2 replies, the newest from Ana"));
  EXPECT_LE(h.byKey(ui::Key("thread-card")).rect().width, 420);
  h.tap(h.byKey(ui::Key("thread-card")));
  EXPECT_EQ(opened, 1);
  auto quiet = std::make_shared<ThreadLine>(1, "Bo", " \n ", 0, [] {});
  show(std::make_shared<ui::Align>(ui::Alignment::topLeft(), quiet));
  EXPECT_FALSE(h.byKey(ui::Key("thread-words")).found());
  EXPECT_TRUE(h.byText("1 reply").found());
}

TEST_F(ThreadViewsTest, AShortThreadSitsAtTheTopAndFollowsItsNewestEnd) {
  RowHeights::forgetAll("");
  ChatScrollController c;
  ui::Children rows;
  for (int i = 0; i < 3; ++i)
    rows.push_back(
        ui::keyed(ui::Key("r" + std::to_string(i)), std::make_shared<ui::SizedBox>(std::nullopt, 40.0)));
  show(std::make_shared<ThreadList>(c, "space:t1", rows));
  EXPECT_NEAR(h.byKey(ui::Key("r0")).rect().top, 0, 0.01) << "oldest at the top";
  EXPECT_NEAR(h.byKey(ui::Key("r2")).rect().top, 80, 0.01);
  EXPECT_TRUE(ThreadList::atFoot(c));
  for (int i = 3; i < 40; ++i)
    rows.push_back(
        ui::keyed(ui::Key("r" + std::to_string(i)), std::make_shared<ui::SizedBox>(std::nullopt, 40.0)));
  show(std::make_shared<ThreadList>(c, "space:t1", rows));
  EXPECT_NEAR(h.byKey(ui::Key("r39")).rect().bottom(), 500, 0.01) << "newest at the bottom";
  c.jumpTo(79.9);
  h.pump();
  EXPECT_TRUE(ThreadList::atFoot(c));
  c.jumpTo(80);
  h.pump();
  EXPECT_FALSE(ThreadList::atFoot(c));
  auto life = std::make_shared<int>(0);
  ThreadList::follow(c, h.root(), life);
  h.pump();
  h.advance(ui::ms(250));
  EXPECT_EQ(c.pixels(), 0);
  c.jumpTo(200);
  h.pump();
  std::weak_ptr<int> gone;
  {
    auto shortLived = std::make_shared<int>(0);
    gone = shortLived;
  }
  ThreadList::follow(c, h.root(), gone);
  h.pump();
  h.advance(ui::ms(250));
  EXPECT_EQ(c.pixels(), 200) << "an owner that went does nothing";
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}

}  // namespace
}  // namespace doviridaz
