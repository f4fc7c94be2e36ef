#include "app/looks/look_views.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "app/looks/accent_sheets.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace looks {
namespace {

namespace ui = engine::ui;
using vendrel::make;

ui::Child themed(ui::Child child, bool dark = false) {
  static auto sheets = AccentSheets::load();
  static auto typography = std::make_shared<const vendrel::VendrelTypography>();
  return make<vendrel::VendrelTheme>(
      std::nullopt, sheets->base(),
      vendrel::Attrs{{"platform", "desktop"}, {"theme", dark ? "dark" : "light"}}, typography, child);
}

class LookViewsTest : public ::testing::Test {
 protected:
  void TearDown() override { PhonePalette::clear(); }
};

TEST_F(LookViewsTest, SwatchesFollowTheLookAndThePalette) {
  MemoryChoices state;
  EXPECT_EQ(BubbleSwatches::shownIds("white", false, &state).size(), 15u);
  EXPECT_EQ(BubbleSwatches::shownIds("white", true, &state).size(), 16u);
  EXPECT_EQ(BubbleSwatches::shownIds("theme", false, &state).size(), 16u);
  PhonePalette::load([] {
    return std::optional<std::vector<std::pair<std::string, std::int64_t>>>({{"accent1_600", 0x336699}});
  });
  EXPECT_EQ(BubbleSwatches::shownIds("white", false, &state).size(), 16u);
  state.values["look"] = "sharp";
  EXPECT_EQ(BubbleSwatches::shownIds("white", false, &state).size(), 17u);
}

TEST_F(LookViewsTest, PressingASwatchChoosesIt) {
  ui::Harness h({600, 400});
  std::string chosen;
  h.pump(themed(make<BubbleSwatches>(
      "white", [&chosen](const std::string& id) { chosen = id; }, true)));
  h.settle();
  EXPECT_TRUE(h.byText("Same").found());
  h.tap(h.byText("Blue"));
  h.settle();
  EXPECT_EQ(chosen, "blue");
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_TRUE(h.root().semantics().findByLabel("White, chosen"));
}

TEST_F(LookViewsTest, BackgroundsPaintTheirWash) {
  for (bool dark : {false, true}) {
    ui::Harness h({200, 200});
    h.pump(themed(make<ChatBackgroundLayer>(ChatBackground::parse("preset:dusk")), dark));
    h.settle();
    auto* data = cairo_image_surface_get_data(h.surface());
    int stride = cairo_image_surface_get_stride(h.surface());
    cairo_surface_flush(h.surface());
    // Top row: the preset's top colour (BGRA in memory).
    Rgb top{data[2], data[1], data[0]};
    EXPECT_EQ(top, dark ? (Rgb{0x19, 0x13, 0x26}) : (Rgb{0xF2, 0xE9, 0xF8}));
    Rgb bottom{data[199 * stride + 2], data[199 * stride + 1], data[199 * stride]};
    EXPECT_NE(bottom, top);
  }
  ui::Harness h({200, 200});
  h.pump(themed(make<ChatBackgroundLayer>(ChatBackground::parse("image:/no/such/picture.png"))));
  h.settle();
  EXPECT_FALSE(h.byType<ui::CustomPaint>().found());
}

TEST_F(LookViewsTest, CaptionsGetABackingOnlyOnBusyBackgrounds) {
  ui::Harness h({200, 200});
  h.pump(themed(make<OnBackground>(false, make<ui::SizedBox>(20.0, 20.0))));
  EXPECT_FALSE(h.byType<ui::DecoratedBox>().found());
  h.pump(themed(make<OnBackground>(true, make<ui::SizedBox>(20.0, 20.0))));
  EXPECT_TRUE(h.byType<ui::DecoratedBox>().found());
}

}  // namespace
}  // namespace looks
