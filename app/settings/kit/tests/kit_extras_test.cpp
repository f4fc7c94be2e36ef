#include "app/settings/kit/kit_extras.h"

#include <gtest/gtest.h>

#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::themed;
using vendrel::make;

TEST(UsageMeter, Shares) {
  auto s = usageShares(120, 100, 50);
  EXPECT_NEAR(s.used, 100.0 / 150, 1e-12);
  EXPECT_NEAR(s.extra, 20.0 / 150, 1e-12);
  ASSERT_TRUE(s.mark);
  EXPECT_NEAR(*s.mark, 2.0 / 3, 1e-12);
  EXPECT_FALSE(s.over);
  EXPECT_TRUE(usageShares(150, 100, 50).over);
  auto empty = usageShares(10, 0, 0);
  EXPECT_EQ(empty.used, 0);
  EXPECT_FALSE(empty.mark);
  EXPECT_FALSE(empty.over);
  EXPECT_FALSE(usageShares(50, 100, 0).mark);
}

TEST(UsageMeter, OneLabelledNodeWhenLabelled) {
  ui::Harness h({300, 300});
  auto meter = make<UsageMeter>(120, 100, 50, 160, UsageMeterWords{"120 MB", "of 150 MB"});
  meter->label = "Storage used: 120 of 150 MB";
  h.pump(themed(make<ui::Center>(meter)));
  h.settle();
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_TRUE(h.root().semantics().findByLabel("Storage used: 120 of 150 MB"));
  EXPECT_FALSE(h.root().semantics().findByLabel("120 MB"));
}

TEST(MenuRoom, OpensWhereThereIsMoreRoom) {
  ui::Rect screen{0, 0, 800, 600};
  auto low = MenuRoom::of(screen, {100, 550, 40, 30});
  EXPECT_FALSE(low.below);
  EXPECT_DOUBLE_EQ(low.room, 550 - 8 - 8 - 1);
  EXPECT_DOUBLE_EQ(low.width, 784);
  auto high = MenuRoom::of(screen, {100, 40, 40, 30});
  EXPECT_TRUE(high.below);
  EXPECT_DOUBLE_EQ(high.room, 600 - 8 - 78);
}

TEST(HeroDot, FadesToAThirdAndBack) {
  EXPECT_DOUBLE_EQ(HeroDot::opacityAt(0), 1);
  EXPECT_NEAR(HeroDot::opacityAt(0.5), 0.3, 1e-9);
  EXPECT_NEAR(HeroDot::opacityAt(1), 1, 1e-9);
}

TEST(SettingsWord, WithoutAnActionItCannotBePressed) {
  ui::Harness h({300, 200});
  int presses = 0;
  h.pump(themed(make<ui::Column>(ui::Children{make<SettingsWord>("Undo", nullptr),
                                              rowAction("Retry", [&presses] { ++presses; }),
                                              rowAction(
                                                  "Busy", [&presses] { ++presses; }, true)})));
  h.settle();
  h.tap(h.byText("Retry"));
  h.tap(h.byText("Busy"));
  h.tap(h.byText("Undo"));
  EXPECT_EQ(presses, 1);
}

TEST(SettingsEmpty, ShowsItsActionAsAWord) {
  ui::Harness h({400, 400});
  int presses = 0;
  h.pump(themed(make<SettingsEmpty>("ban", "Nobody blocked", "People you block show here.",
                                    SettingsEmptyAction{"Find people", [&presses] { ++presses; }})));
  h.settle();
  EXPECT_TRUE(h.byText("Nobody blocked").found());
  h.tap(h.byText("Find people"));
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace settings
