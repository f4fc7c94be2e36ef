#include "app/looks/accent_sheets.h"

#include <gtest/gtest.h>

#include "app/looks/custom_css.h"
#include "app/looks/custom_theme.h"
#include "vendrel/src/tokens/tokens.h"

namespace looks {
namespace {

TEST(AccentSheets, WhiteBubbleGivesOnlyADarkBlock) {
  auto css = accentCss("white", {0x14, 0x14, 0x14}, {0xF8, 0xF8, 0xF8});
  ASSERT_TRUE(css);
  EXPECT_EQ(
      *css,
      ":root:root:root:root:root[data-theme='dark'] { --app-accent: #ffffff; --app-on-accent: #16181d; }\n"
      ":root:root:root:root:root:not([data-theme-preset])[data-theme='dark'] { --vendrel-segment-thumb: "
      "#ffffff; --app-on-segment: #16181d; }\n"
      ":root:root:root:not([data-theme-preset])[data-theme='dark'] .app-side { --vendrel-segment-thumb: "
      "#ffffff; }\n");
  EXPECT_FALSE(accentCss("ink", {0x14, 0x14, 0x14}, {0xF8, 0xF8, 0xF8}));
  auto [dark, light] = accentPair("zelko", {0x14, 0x14, 0x14}, {0xF8, 0xF8, 0xF8});
  EXPECT_EQ(light->first, (Rgb{0x00, 0x8B, 0x8A}));
  EXPECT_EQ(dark->second, (Rgb{0x00, 0x30, 0x2F}));
}

TEST(AccentSheets, BaseSheetWhenNothingIsAdded) {
  auto sheets = AccentSheets::load();
  MemoryChoices state;
  state.values["bubble"] = "ink";
  EXPECT_EQ(sheets->of(state), sheets->base());
  state.values["bubble"] = "red";
  state.values["theme"] = "light";
  auto red = sheets->of(state);
  EXPECT_NE(red, sheets->base());
  EXPECT_EQ(sheets->of(state), red);  // nothing parsed again
  auto tokens = vendrel::Tokens::root(red, zelkoAttrs(state, "desktop"));
  EXPECT_EQ(Rgb::of(tokens->color("app-accent")), (Rgb{0xDD, 0x3A, 0x30}));
  EXPECT_FALSE(CustomCss::known.empty());
}

TEST(AccentSheets, PagesOfLooks) {
  auto sheets = AccentSheets::load();
  EXPECT_EQ(sheets->pagesOf(Look::zelko).second, (Rgb{0xF8, 0xF8, 0xF8}));
  EXPECT_EQ(sheets->pagesOf(Look::mist).second, (Rgb{0xE6, 0xF3, 0xF2}));
  EXPECT_EQ(sheets->pagesOf(Look::sharp).first, (Rgb{0, 0, 0}));
}

TEST(AccentSheets, CustomLookAndCheckedCss) {
  auto sheets = AccentSheets::load();
  MemoryChoices state;
  auto look = CustomTheme::decode("QX1AP____Ly8hEREQCLimFiYw");
  CustomTheme::use(state, look);
  auto attrs = zelkoAttrs(state, "desktop");
  EXPECT_EQ(attrs.at("theme-preset"), "custom");
  auto tokens = vendrel::Tokens::root(sheets->of(state), attrs);
  EXPECT_EQ(Rgb::of(tokens->color("app-accent")), (Rgb{0x00, 0x8B, 0x8A}));
  EXPECT_EQ(Rgb::of(tokens->color("app-ink")), (Rgb{0x11, 0x11, 0x11}));

  CustomCss::save(state, ":root { --app-accent: #ff5c8a; --app-accent: 3px; }", true);
  auto checked = sheets->of(state);
  ASSERT_TRUE(CustomCss::lastCheck);
  EXPECT_EQ(CustomCss::lastCheck->count, 1);
  EXPECT_EQ(Rgb::of(vendrel::Tokens::root(checked, attrs)->color("app-accent")), (Rgb{0xFF, 0x5C, 0x8A}));
  EXPECT_EQ(sheets->of(state), checked);
  CustomCss::save(state, CustomCss::text(state), false);
  sheets->of(state);
  EXPECT_FALSE(CustomCss::lastCheck);
}

TEST(AccentSheets, ReadableFontWins) {
  MemoryChoices state;
  state.values["font"] = "readable";
  state.values["theme"] = "dark";
  EXPECT_EQ(zelkoAttrs(state, "mobile"),
            (vendrel::Attrs{{"platform", "mobile"}, {"theme", "dark"}, {"font", "readable"}}));
}

}  // namespace
}  // namespace looks
