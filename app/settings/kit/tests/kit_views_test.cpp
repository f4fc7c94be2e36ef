#include <gtest/gtest.h>

#include "app/settings/kit/kit_controls.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/kit/settings_reveal.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::themed;
using vendrel::make;

ui::Child inPane(const std::shared_ptr<SettingsFinder>& finder, ui::Child child, bool seeking = false) {
  return themed(make<SettingsPaneScope>(finder, seeking, std::nullopt, make<ui::ScrollView>(child)));
}

TEST(SettingRow, AnOffNoteMakesTheRowOff) {
  ui::Harness h({600, 400});
  auto finder = std::make_shared<SettingsFinder>();
  int presses = 0;
  auto row = make<SettingRow>("Backups");
  row->offNote = "Needs a relay";
  row->onPress = [&presses] { ++presses; };
  h.pump(inPane(finder, make<PaneSection>("Storage", ui::Children{row})));
  h.settle();
  EXPECT_TRUE(h.byText("Needs a relay").found());
  EXPECT_TRUE(h.byType<ui::Opacity>().found());
  h.tap(h.byText("Backups"));
  h.settle();
  EXPECT_EQ(presses, 0);
}

TEST(SettingRow, LayoutAndMenusOfOddRows) {
  ui::Harness h({600, 400});
  auto finder = std::make_shared<SettingsFinder>();
  int menus = 0;
  auto stacked = make<SettingRow>("Stacked");
  stacked->layout = SettingRowLayout::stacked;
  stacked->control = make<ui::SizedBox>(10.0, 10.0, make<ui::Text>("control"));
  stacked->onPress = [] {};
  auto offMenu = make<SettingRow>("Off with a menu");
  offMenu->off = true;
  offMenu->onPress = [] {};
  offMenu->onMenu = [&menus] { ++menus; };
  auto bare = make<SettingRow>("Outside");
  bare->icon = settingsIcon("bell");
  h.pump(inPane(finder, make<PaneSection>("Odd", ui::Children{stacked, offMenu})));
  h.settle();
  EXPECT_FALSE(h.byText("control").found());
  h.tap(h.byText("Off with a menu").center(), ui::kSecondaryButton);
  h.longPress(h.byText("Off with a menu").center());
  h.settle();
  EXPECT_EQ(menus, 0);
  // Outside a pane scope the icon stands bare, without its tile.
  h.pump(themed(bare));
  h.settle();
  EXPECT_FALSE(h.byType<ui::DecoratedBox>().found());
}

TEST(SettingRow, AValueIsHeldToItsShareOfTheLine) {
  struct Case {
    std::string value;
    bool held;
  } cases[] = {{"12 MB", false}, {std::string(200, 'W'), true}};
  for (const Case& c : cases) {
    ui::Harness h({600, 400});
    auto row = make<SettingRow>("Storage used by pictures");
    row->value = c.value;
    h.pump(inPane(std::make_shared<SettingsFinder>(), make<PaneSection>("Storage", ui::Children{row})));
    h.settle();
    ui::Rect line = h.byType<ui::Row>().rect();
    ui::Rect value = h.byText(c.value).rect();
    ui::Rect title = h.byText("Storage used by pictures").rect();
    EXPECT_LE(value.width, line.width * SettingRow::kValueShare + 0.5) << c.value;
    if (c.held) {
      EXPECT_NEAR(value.width, line.width * SettingRow::kValueShare, 0.5);
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/settings_row_value.png"));
    }
    // The value ends at the end of the line, and the title column still has the rest.
    EXPECT_NEAR(value.right(), line.right(), 0.5) << c.value;
    EXPECT_GT(title.width, 0) << c.value;
    EXPECT_LE(title.right(), value.left) << c.value;
  }
}

TEST(SettingRow, TitleExtraSitsAfterTheTitleOnItsBaseline) {
  for (bool rtl : {false, true}) {
    ui::Harness h({600, 400});
    auto row = make<SettingRow>("Requests");
    ui::TextStyle small;
    small.size = 10;
    row->titleExtra = make<ui::Text>("3", small);
    ui::Child pane =
        inPane(std::make_shared<SettingsFinder>(), make<PaneSection>("People", ui::Children{row}));
    h.pump(rtl ? make<vendrel::VendrelDirectionality>(true, pane) : pane);
    h.settle();
    ui::Rect title = h.byText("Requests").rect();
    ui::Rect extra = h.byText("3").rect();
    if (rtl) {
      EXPECT_NEAR(extra.right(), title.left, 0.5);
    } else {
      EXPECT_NEAR(extra.left, title.right(), 0.5);
    }
    double titleBase = h.byText("Requests").first().firstBaseline() + title.top;
    double extraBase = h.byText("3").first().firstBaseline() + extra.top;
    EXPECT_NEAR(titleBase, extraBase, 0.5) << rtl;
    // The smaller extra stands on the line, not at its top.
    EXPECT_GT(extra.top, title.top) << rtl;
    if (!rtl) {
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/settings_row_title_extra.png"));
    }
  }
}

TEST(SettingsReveal, TargetOffsets) {
  struct Case {
    const char* what;
    double offset, top, height, clearance;
    std::optional<double> target;
  } cases[] = {
      // Viewport 400, list can move up to 1000.
      {"whole in view", 0, 100, 50, 0, std::nullopt},
      {"whole in view above the clearance", 0, 300, 50, 40, std::nullopt},
      {"under the clearance", 0, 330, 50, 40, 155.0},
      {"below the viewport", 0, 900, 50, 0, 725.0},
      {"above the viewport", 600, 100, 50, 0, 0.0},
      {"near the end is held to the end", 0, 1350, 50, 0, 1000.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SettingsReveal::targetOffset(c.offset, 400, 1000, c.top, c.height, c.clearance), c.target)
        << c.what;
}

TEST(SettingsReveal, ScrollsAHiddenChildToTheMiddleAndLeavesAShownOneAlone) {
  for (double place : {100.0, 1500.0}) {
    ui::ScrollController controller;  // outlives the list that listens to it
    ui::Harness h({400, 400});
    auto show = [&](bool reveal) {
      auto list = make<ui::Column>(ui::Children{
          make<ui::SizedBox>(10.0, place), make<SettingsReveal>(reveal, 0.0, make<ui::SizedBox>(10.0, 40.0)),
          make<ui::SizedBox>(10.0, 2000.0)});
      h.pump(themed(make<ui::ScrollView>(list, &controller)));
      h.settle();
    };
    show(false);
    EXPECT_EQ(controller.offset(), 0) << place;
    show(true);
    h.advance(ui::ms(300));
    h.settle();
    if (place < 400) {
      EXPECT_EQ(controller.offset(), 0);
    } else {
      EXPECT_NEAR(controller.offset(), place + 20 - 200, 0.5);
    }
  }
}

TEST(PaneSection, RulesOnlyBetweenRows) {
  ui::Harness h({600, 400});
  auto finder = std::make_shared<SettingsFinder>();
  auto count = [&h](ui::Children rows) {
    auto f = std::make_shared<SettingsFinder>();
    h.pump(inPane(f, make<PaneSection>("Rules", rows)));
    h.settle();
    // Each rule is a hairline-high coloured box.
    int rules = 0;
    for (auto* e : h.byType<ui::ColoredBox>().elements)
      if (e->size().height <= 1.01) ++rules;
    return rules;
  };
  auto row = [] { return make<SettingRow>("A row"); };
  EXPECT_EQ(count({row(), make<ui::SizedBox>(10.0, 10.0), row()}), 0);
  EXPECT_EQ(count({row(), row(), row()}), 2);
}

TEST(PaneBody, GrowsTwoSectionsAFrame) {
  ui::Children sections;
  for (int i = 0; i < 5; ++i)
    sections.push_back(make<PaneSection>("Part " + std::to_string(i),
                                         ui::Children{make<SettingRow>("Row " + std::to_string(i))}));
  {
    ui::Harness h({600, 2000});
    auto finder = std::make_shared<SettingsFinder>();
    h.pump(inPane(finder, make<PaneBody>(sections)));
    EXPECT_EQ(h.byType<PaneSection>().size(), 2u);
    h.pump();
    EXPECT_EQ(h.byType<PaneSection>().size(), 4u);
    h.pump();
    EXPECT_EQ(h.byType<PaneSection>().size(), 5u);
  }
  {
    ui::Harness h({600, 2000});
    auto finder = std::make_shared<SettingsFinder>();
    h.pump(inPane(finder, make<PaneBody>(sections), true));
    EXPECT_EQ(h.byType<PaneSection>().size(), 5u);
  }
}

TEST(SettingsFinder, FindsTheFirstMountedItemAndLightsIt) {
  ui::Harness h({600, 600});
  auto finder = std::make_shared<SettingsFinder>();
  h.pump(inPane(finder, make<PaneSection>("Twice", ui::Children{make<SettingRow>("Same words"),
                                                                make<SettingRow>("Same words")})));
  h.settle();
  auto found = finder->find("  SAME words ");
  ASSERT_TRUE(found);
  EXPECT_FALSE(finder->find("other words"));
  double top = found->rect().top;
  EXPECT_LT(top, h.byText("Same words").elements[1]->globalRect().top);
  found->light();
  h.advance(ui::ms(100));
  EXPECT_TRUE(h.byKey(ui::Key(kSettingsFoundKey)).found());
  h.advance(ui::ms(1700));
  EXPECT_FALSE(h.byKey(ui::Key(kSettingsFoundKey)).found());
}

TEST(KitControls, SliderAndPickTellAssistiveTechnology) {
  ui::Harness h({600, 400});
  bool on = false;
  int picks = 0;
  auto slider = make<KitSlider>(
      0.33, 1.0, [&on](double) { on = true; }, "Loudness");
  auto column = make<ui::Column>(ui::Children{make<ui::SizedBox>(300.0, 40.0, slider),
                                              make<Pick>(true, "Classic", [&picks] { ++picks; })});
  h.pump(themed(column));
  h.settle();
  h.root().semantics().update(*h.root().rootElement());
  const auto* sw = h.root().semantics().findByLabel("Loudness");
  ASSERT_TRUE(sw);
  EXPECT_EQ(sw->properties.role, ui::SemanticsRole::slider);
  EXPECT_EQ(sw->properties.value, "33%");
  const auto* pick = h.root().semantics().findByLabel("Classic");
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->properties.checked, true);
  EXPECT_TRUE(pick->properties.inMutuallyExclusiveGroup);
  EXPECT_TRUE(h.root().semantics().perform(sw->id, ui::SemanticsAction::increase));
  EXPECT_TRUE(on);
  h.tap(h.byType<Pick>());
  h.settle();
  EXPECT_EQ(picks, 1);
}

}  // namespace
}  // namespace settings
