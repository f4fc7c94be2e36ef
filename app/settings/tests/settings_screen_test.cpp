#include "app/settings/settings_screen.h"

#include <gtest/gtest.h>

#include "app/looks/sounds.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/navigator.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_search_field.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using settings::testing::themed;
using vendrel::make;

class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { looks::Sounds::instance().setState(&choices); }
  void TearDown() override { looks::Sounds::instance().setState(nullptr); }

  ui::Child app(bool dark = false) {
    auto home = std::make_shared<ui::PageRoute>(
        [this](ui::BuildContext&) -> ui::Child { return make<SettingsScreen>(model); });
    return themed(make<ui::Navigator>(home), dark);
  }
  void search(ui::Harness& h, const std::string& words) {
    h.tap(h.byType<vendrel::VendrelSearchField>());
    h.typeText(words);
    h.settle();
  }

  looks::MemoryChoices choices;
  SettingsModel model{choices};
};

TEST_F(SettingsScreenTest, ListsTheSectionsAndSearchesTheirRows) {
  ui::Harness h({900, 700});
  h.pump(app());
  h.settle();
  EXPECT_TRUE(h.byText("Settings").found());
  EXPECT_TRUE(h.byText("Appearance").found());
  EXPECT_TRUE(h.byText("Off").found() || h.byText("On · 20 effects").found());
  search(h, "sou");
  EXPECT_TRUE(h.byText("Sounds").found());
  EXPECT_FALSE(h.byText("Appearance").found() && !h.byText("Sounds").found());
  search(h, "zzz");
  EXPECT_TRUE(h.byText("Nothing called \u201Csouzzz\u201D.").found());
}

TEST_F(SettingsScreenTest, SearchWithPicturesInLightAndDark) {
  for (bool dark : {false, true}) {
    ui::Harness h({900, 700});
    h.pump(app(dark));
    h.settle();
    search(h, "conf");
    EXPECT_TRUE(h.byText("Confetti").found());
    std::string path =
        std::string(ZELKO_BINARY_DIR) + (dark ? "/settings_search_dark.png" : "/settings_search_light.png");
    EXPECT_TRUE(h.writePng(path)) << path;
  }
}

TEST_F(SettingsScreenTest, AHitOpensItsPageAndLightsTheRow) {
  ui::Harness h({900, 700});
  h.pump(app());
  h.settle();
  search(h, "pew");
  ASSERT_TRUE(h.byText("Lasers").found());
  h.tap(h.byText("Lasers"));
  h.advance(ui::ms(200));
  h.advance(ui::ms(100));  // past the page's slide in
  EXPECT_TRUE(h.byType<SectionPage>().found());
  EXPECT_TRUE(h.byKey(ui::Key(kSettingsFoundKey)).found());
  // The lit row is in view.
  auto lit = h.byKey(ui::Key(kSettingsFoundKey)).rect();
  EXPECT_GE(lit.top, 0);
  EXPECT_LT(lit.bottom(), 700);
  std::string path = std::string(ZELKO_BINARY_DIR) + "/settings_section_lit.png";
  EXPECT_TRUE(h.writePng(path));
  h.advance(ui::ms(2000));
  EXPECT_FALSE(h.byKey(ui::Key(kSettingsFoundKey)).found());
}

TEST_F(SettingsScreenTest, PanesWorkFromTheirRows) {
  ui::Harness h({900, 700});
  h.pump(app());
  h.settle();
  h.tap(h.byText("Appearance"));
  h.settle();
  ASSERT_TRUE(h.byText("Message effects").found());
  h.root().semantics().update(*h.root().rootElement());
  const auto* effects = h.root().semantics().root().find([](const ui::SemanticsNode& n) {
    return n.properties.label == "Message effects" && n.properties.toggled.has_value();
  });
  ASSERT_TRUE(effects);
  EXPECT_EQ(effects->properties.toggled, true);
  EXPECT_TRUE(h.root().semantics().perform(effects->id, ui::SemanticsAction::tap));
  h.settle();
  EXPECT_EQ(choices.values["effects"], "off");
}

TEST_F(SettingsScreenTest, ASectionPageSlidesInFromTheRightAndLeavesAlongItsClosing) {
  ui::Harness h({900, 700});
  h.pump(app());
  h.settle();
  h.tap(h.byText("Appearance"));
  h.advance(ui::ms(112));
  ASSERT_TRUE(h.byType<SectionPage>().found());
  const double arriving = h.byType<SectionPage>().rect().left;
  EXPECT_GT(arriving, 0);
  EXPECT_LT(arriving, 450);  // ease-out: more than half way in at under half the time
  h.writePng(ZELKO_BINARY_DIR "/settings_section_arriving.png");
  h.advance(ui::ms(200));
  EXPECT_EQ(h.byType<SectionPage>().rect().left, 0);

  h.root().semantics().update(*h.root().rootElement());
  const auto* back = h.root().semantics().root().find(
      [](const ui::SemanticsNode& n) { return n.properties.label == "Back"; });
  ASSERT_TRUE(back);
  EXPECT_TRUE(h.root().semantics().perform(back->id, ui::SemanticsAction::tap));
  h.advance(ui::ms(112));
  ASSERT_TRUE(h.byType<SectionPage>().found());
  EXPECT_GT(h.byType<SectionPage>().rect().left, 450);  // ease-in going back
  h.advance(ui::ms(128));
  EXPECT_FALSE(h.byType<SectionPage>().found());
  EXPECT_TRUE(h.byText("Appearance").found());
}

// A frame rebuilt beneath a page that slides over it still has nowhere to go back to.
TEST_F(SettingsScreenTest, OnlyAFrameWithAPageBeneathItOffersBack) {
  ui::Harness h({900, 700});
  auto frame = [](std::string title) {
    return [title](ui::BuildContext&) -> ui::Child {
      return make<SettingsPageFrame>(title, make<ui::SizedBox>(10.0, 10.0));
    };
  };
  auto home = std::make_shared<ui::PageRoute>(frame("Home"));
  h.pump(themed(make<ui::Navigator>(home)));
  auto page = std::make_shared<ui::PageRoute>(frame("Page"));
  page->opening = ui::ms(260);
  ui::Navigator::maybeOf(h.byText("Home").first())->push(page);
  h.advance(ui::ms(100));
  h.pump(themed(make<ui::Navigator>(home), true));  // a change of looks rebuilds both frames
  ASSERT_TRUE(h.byText("Home").found());
  ASSERT_TRUE(h.byText("Page").found());
  EXPECT_EQ(h.byType<vendrel::VendrelPressable>().size(), 1u);  // the page's back, none on the home
}

TEST_F(SettingsScreenTest, SectionsOpenByIdWithTheirWords) {
  ui::Harness h({900, 700});
  auto home = std::make_shared<ui::PageRoute>([this](ui::BuildContext&) -> ui::Child {
    return make<SettingsSectionScreen>("effects", std::string("“pew”"), model);
  });
  h.pump(themed(make<ui::Navigator>(home)));
  h.settle();
  // A member opens inside its group's page.
  EXPECT_TRUE(h.byText("Appearance").found());
  EXPECT_TRUE(h.byText("Message effects").found());

  ui::Harness unknown({900, 700});
  auto missing = std::make_shared<ui::PageRoute>([this](ui::BuildContext&) -> ui::Child {
    return make<SettingsSectionScreen>("nope", std::nullopt, model);
  });
  unknown.pump(themed(make<ui::Navigator>(missing)));
  unknown.settle();
  EXPECT_TRUE(unknown.byType<SettingsScreen>().found());
}

}  // namespace
}  // namespace settings
