#include "vendrel/src/components/glass.h"

#include <gtest/gtest.h>

#include "engine/ui/layout.h"
#include "vendrel/src/components/glass_filter.h"
#include "vendrel/src/components/saturation.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

TEST(GlassTest, TheFilterBlursLargeThenSaturates) {
  auto tokens = Tokens::root(appSheet(), {});
  VendrelGlassFilter f = vendrelGlassFilter(*tokens);
  EXPECT_EQ(f.sigma, tokens->len("vendrel-blur-lg"));
  EXPECT_EQ(f.saturation, saturateFilter(tokens->len("vendrel-glass-saturate")));
}

TEST(GlassTest, ArrowGlassWaitsForItsPlacementAndFacesTheAnchor) {
  ui::Harness h{{300, 200}};
  auto show = [&](std::optional<Placement> placement) {
    h.pump(themed(make<ui::Align>(
        ui::Alignment::center(), make<VendrelArrowGlass>(placement, 20.0, make<ui::SizedBox>(120.0, 60.0)))));
  };
  show(std::nullopt);
  EXPECT_FALSE(h.byType<ui::CustomPaint>().found());  // the content alone
  show(Placement::bottom);                            // below the trigger: the arrow band on top
  auto& below = static_cast<const ui::Positioned&>(h.byType<ui::Positioned>().first().component());
  EXPECT_EQ(below.top, -6.0);
  EXPECT_EQ(below.bottom, 0.0);
  show(Placement::top);  // flipped above it: the band moves to the bottom edge
  auto& above = static_cast<const ui::Positioned&>(h.byType<ui::Positioned>().first().component());
  EXPECT_EQ(above.bottom, -6.0);
  EXPECT_EQ(above.top, 0.0);
}

TEST(GlassTest, PanelTextTakesTheSansFamiliesAndTheTextColour) {
  for (auto [families, first, rest] : {std::tuple<std::string, std::string, size_t>{"\"Solo\"", "Solo", 0},
                                       {"\"One\", \"Two\", sans-serif", "One", 1}}) {
    auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(
        std::string(appTokenSheetText()) + ":root { --vendrel-font-sans: " + families + "; }"));
    auto tokens = Tokens::root(sheet, {});
    ui::TextStyle style = vendrelPanelTextStyle(*tokens);
    EXPECT_EQ(style.family, first);
    EXPECT_EQ(style.fallbacks.size(), rest);  // one family leaves the base's fallbacks as they were
    EXPECT_EQ(style.color, toUi(tokens->color("vendrel-text")));
    EXPECT_FALSE(style.underline);
  }
}

}  // namespace
}  // namespace vendrel
