#include "app/looks/bubble_colors.h"

#include <gtest/gtest.h>

#include "app/looks/accent_sheets.h"

namespace looks {
namespace {

std::shared_ptr<vendrel::Tokens> tokens(vendrel::Attrs attrs, const std::string& extra = {}) {
  auto texts = AccentSheets::builtInTexts();
  texts.push_back(extra);
  std::vector<std::string_view> views(texts.begin(), texts.end());
  auto sheet = std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(views));
  return vendrel::Tokens::root(sheet, std::move(attrs));
}

TEST(BubbleColors, Rules) {
  auto light = tokens({{"theme", "light"}});
  auto dark = tokens({{"theme", "dark"}});
  MemoryChoices state;
  auto mine = myBubble(*light, state);
  EXPECT_EQ(Rgb::of(mine.first), (Rgb{255, 255, 255}));
  EXPECT_EQ(Rgb::of(mine.second), (Rgb{0x16, 0x18, 0x1D}));
  EXPECT_EQ(bubbleOf(*light, "theme"), bubbleOf(*light, "white"));
  EXPECT_EQ(Rgb::of(bubbleOf(*dark, "wallpaper").first), (Rgb{0x51, 0xFC, 0xFB}));
  EXPECT_EQ(bubbleOf(*light, "nope"), bubbleOf(*light, "zelko"));
  EXPECT_EQ(Rgb::of(bubbleOf(*light, "yellow").second), (Rgb{0x16, 0x18, 0x1D}));
  EXPECT_EQ(Rgb::of(bubbleOf(*light, "blue").second), (Rgb{255, 255, 255}));
  auto mist = tokens({{"theme", "light"}, {"theme-preset", "mist"}});
  EXPECT_EQ(Rgb::of(bubbleOf(*mist, "theme").first), (Rgb{0x0C, 0x5E, 0x5F}));
  EXPECT_EQ(bubbleColors().size(), 17u);
}

TEST(BubbleColors, ChoicePerThread) {
  MemoryChoices state;
  state.values["bubble"] = "blue";
  state.values["bubble_4"] = "";
  state.values["bubble_5"] = "red";
  EXPECT_EQ(bubbleChoice(state, 4), "blue");
  EXPECT_EQ(bubbleChoice(state, 5), "red");
  EXPECT_EQ(bubbleChoice(state), "blue");
}

TEST(BubbleColors, TheirsRimsAndCorners) {
  auto extra = ":root { --app-bubble-theirs: #123456; --vendrel-radius-scale: 1.5; }";
  auto light = tokens({{"theme", "light"}}, extra);
  auto dark = tokens({{"theme", "dark"}}, extra);
  EXPECT_EQ(Rgb::of(theirBubble(*light, false)), (Rgb{0x12, 0x34, 0x56}));
  EXPECT_EQ(Rgb::of(theirBubble(*light, true)), Rgb::of(light->color("app-paper")));
  EXPECT_EQ(Rgb::of(theirBubble(*dark, true)), (Rgb{0x12, 0x34, 0x56}));
  EXPECT_FALSE(theirRim(*light));
  EXPECT_DOUBLE_EQ(lookCorner(*light, "16px", 1), 16);
  EXPECT_DOUBLE_EQ(lookCorner(*light, "16px"), 24);
  auto negative = tokens({}, ":root { --vendrel-radius-scale: -2; }");
  EXPECT_DOUBLE_EQ(lookCorner(*negative, "16px"), 0);
  auto sharp = tokens({{"theme", "light"}, {"theme-preset", "sharp"}});
  ASSERT_TRUE(theirRim(*sharp));
  EXPECT_DOUBLE_EQ(theirRim(*sharp)->width, 1.5);
  EXPECT_TRUE(bubbleNeedsRim({1, 1, 1, 1}, {0.97, 0.97, 0.97, 1}));
  EXPECT_FALSE(bubbleNeedsRim({0, 0, 0, 1}, {1, 1, 1, 1}));
}

}  // namespace
}  // namespace looks
