#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "vendrel/src/tokens/app_sheet.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {
namespace {

Tokens::Options withMotion(bool reducedMotion) {
  Tokens::Options options;
  options.reducedMotion = reducedMotion;
  return options;
}

// Every name the design system forms or reads, by the lookup that reads it.
const char* const kColors[] = {
    "vendrel-bg", "vendrel-surface", "vendrel-surface-raised", "vendrel-surface-sunken", "vendrel-overlay",
    "vendrel-text", "vendrel-text-muted", "vendrel-text-subtle", "vendrel-selection", "vendrel-border",
    "vendrel-border-subtle", "vendrel-border-strong", "vendrel-hover", "vendrel-active", "vendrel-focus-ring",
    "vendrel-accent-solid", "vendrel-accent-soft", "vendrel-accent-text", "vendrel-accent-contrast",
    "vendrel-danger-solid", "vendrel-warning-solid", "vendrel-success-solid", "vendrel-shape-accent-edge",
    "vendrel-gray-9", "vendrel-segment-track", "vendrel-segment-thumb", "vendrel-slider-thumb",
    "vendrel-glass-thin", "vendrel-glass-regular", "vendrel-glass-thick", "vendrel-glass-border",
    "vendrel-glass-highlight",
    // toast and pill tones
    "vendrel-info-soft", "vendrel-info-border", "vendrel-info-text", "vendrel-info-solid", "vendrel-info-contrast",
    "vendrel-success-soft", "vendrel-success-border", "vendrel-success-text", "vendrel-success-contrast",
    "vendrel-warning-soft", "vendrel-warning-border", "vendrel-warning-text", "vendrel-warning-contrast",
    "vendrel-danger-soft", "vendrel-danger-border", "vendrel-danger-text", "vendrel-danger-contrast"};
const char* const kLengths[] = {
    "vendrel-hairline", "vendrel-control-radius", "vendrel-control-height-sm", "vendrel-control-height-md",
    "vendrel-control-height-lg", "vendrel-glass-saturate", "vendrel-blur-sm", "vendrel-blur-lg",
    "vendrel-radius-scale", "vendrel-font-weight-regular", "vendrel-font-weight-medium",
    "vendrel-font-weight-semibold", "vendrel-font-weight-bold"};
const char* const kShadows[] = {"vendrel-shadow-2", "vendrel-shadow-3", "vendrel-shadow-4", "vendrel-shadow-5"};
const char* const kCurves[] = {"vendrel-ease-out", "vendrel-ease-in-out", "vendrel-ease-spring",
                               "vendrel-ease-exit"};
const char* const kDurations[] = {"vendrel-duration-fast", "vendrel-duration-normal"};
const int kSpaces[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16};
const char* const kRadii[] = {"sm", "md", "lg", "xl", "2xl", "full"};
const char* const kSizes[] = {"xs", "sm", "md", "lg", "xl", "2xl", "3xl", "4xl"};

class AppSheet : public ::testing::TestWithParam<std::tuple<const char*, const char*, bool>> {};

TEST_P(AppSheet, DeclaresEveryNameInEveryLook) {
  auto [theme, platform, reducedMotion] = GetParam();
  auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(appTokenSheetText()));
  auto root = Tokens::root(sheet, {{"theme", theme}, {"platform", platform}}, withMotion(reducedMotion));
  // A scope that flips the theme must find the same names as a root built in that theme.
  auto flipped = Tokens::root(sheet, {{"platform", platform}}, withMotion(reducedMotion))
                     ->child({{"theme", theme}});
  for (const auto& tokens : {root, flipped}) {
    for (const char* name : kColors) EXPECT_NO_THROW(tokens->color(name)) << name;
    for (const char* name : kLengths) EXPECT_NO_THROW(tokens->len(name)) << name;
    for (const char* name : kShadows) EXPECT_FALSE(tokens->shadow(name).empty()) << name;
    for (const char* name : kCurves) EXPECT_NO_THROW(tokens->curve(name)) << name;
    for (const char* name : kDurations) EXPECT_NO_THROW(tokens->duration(name)) << name;
    for (int step : kSpaces) EXPECT_GT(tokens->space(step), 0) << step;
    for (const char* word : kRadii) EXPECT_GT(tokens->radius(word), 0) << word;
    for (const char* word : kSizes) EXPECT_NO_THROW(tokens->text(word)) << word;
    EXPECT_FALSE(tokens->families("vendrel-font-sans").empty());
    EXPECT_FALSE(tokens->families("vendrel-font-mono").empty());
    EXPECT_TRUE(tokens->raw("vendrel-text-shadow"));
    EXPECT_EQ(tokens->color(std::string("vendrel-") + "bg"), root->color("vendrel-bg"));
    EXPECT_EQ(tokens->color("vendrel-accent-solid"), root->color("vendrel-accent-solid"));
  }
  bool dark = std::string(theme) == "dark";
  EXPECT_EQ(root->color("vendrel-text").luminance() > 0.5, dark);
  EXPECT_EQ(root->duration("vendrel-duration-fast").count() == 0, reducedMotion);
}

INSTANTIATE_TEST_SUITE_P(Looks, AppSheet,
                         ::testing::Combine(::testing::Values("light", "dark"), ::testing::Values("mobile", "desktop"),
                                            ::testing::Bool()));

TEST(AppSheetText, PagesAndAccentsOfTheDefaultLook) {
  auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(appTokenSheetText()));
  auto light = Tokens::root(sheet, {{"theme", "light"}});
  auto dark = Tokens::root(sheet, {{"theme", "dark"}});
  auto hex = [](const Color& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return std::string(text);
  };
  EXPECT_EQ(hex(light->color("vendrel-bg")), "#F8F8F8");
  EXPECT_EQ(hex(dark->color("vendrel-bg")), "#141414");
  EXPECT_EQ(hex(light->color("vendrel-accent-solid")), "#008B8A");
  EXPECT_EQ(hex(dark->color("vendrel-accent-solid")), "#51FCFB");
  EXPECT_LT(Tokens::root(sheet, {{"platform", "desktop"}})->len("vendrel-control-height-md"),
            Tokens::root(sheet, {{"platform", "mobile"}})->len("vendrel-control-height-md"));
  EXPECT_NE(Tokens::root(sheet, {{"font", "readable"}})->families("vendrel-font-sans"),
            light->families("vendrel-font-sans"));
}

}  // namespace
}  // namespace vendrel
