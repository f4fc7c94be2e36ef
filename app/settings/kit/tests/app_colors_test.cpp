#include "app/settings/kit/app_colors.h"

#include <gtest/gtest.h>

#include "app/looks/accent_sheets.h"
#include "app/looks/rgb.h"

namespace settings {
namespace {

std::shared_ptr<vendrel::TokenSheet> freshSheet() {
  auto texts = looks::AccentSheets::builtInTexts();
  std::vector<std::string_view> views(texts.begin(), texts.end());
  return std::make_shared<vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(views));
}

TEST(AppColors, HueSwatches) {
  auto sheet = freshSheet();
  installSettingsStyles(*sheet);
  auto dark = vendrel::Tokens::root(sheet, {{"theme", "dark"}});
  auto light = vendrel::Tokens::root(sheet, {{"theme", "light"}});
  EXPECT_EQ(looks::Rgb::of(AppColors::hueSwatch(*dark, "blue")), (looks::Rgb{0x4e, 0xa1, 0xff}));
  EXPECT_EQ(looks::Rgb::of(AppColors::hueSwatch(*light, "blue")), (looks::Rgb{0x0a, 0x6f, 0xe0}));
  EXPECT_EQ(AppColors::hueSwatch(*light, "teal"), light->color("app-ink"));
  // The hue of a scope follows its data-hue attribute, darker or brighter with the theme.
  auto scoped = dark->child({{"hue", "mint"}});
  EXPECT_EQ(looks::Rgb::of(scoped->colorOf("var(--hue, var(--app-ink))")), (looks::Rgb{0x5f, 0xe0, 0xcf}));
  EXPECT_EQ(sectionHues().size(), 18u);
}

TEST(AppColors, FallbacksAndLookOverrides) {
  auto sheet = freshSheet();
  auto plain = vendrel::Tokens::root(sheet, {{"theme", "light"}});
  EXPECT_EQ(looks::Rgb::of(AppColors::danger(*plain)), (looks::Rgb{0xdd, 0x3a, 0x30}));
  sheet->append(vendrel::TokenSheet::parse(":root { --app-danger: #112233; }").rules());
  auto looked = vendrel::Tokens::root(sheet, {{"theme", "light"}});
  EXPECT_EQ(looks::Rgb::of(AppColors::danger(*looked)), (looks::Rgb{0x11, 0x22, 0x33}));
  EXPECT_NE(AppColors::failedGround(*looked), AppColors::failedGround(*plain));
  EXPECT_NEAR(AppColors::sheetScrim(*plain).a, 0x66 / 255.0, 1e-6);
}

TEST(AppColors, StylesInstallOncePerSheet) {
  auto sheet = freshSheet();
  std::size_t before = sheet->rules().size();
  installSettingsStyles(*sheet);
  std::size_t once = sheet->rules().size();
  EXPECT_GT(once, before);
  installSettingsStyles(*sheet);
  EXPECT_EQ(sheet->rules().size(), once);
  // Appended rules come after every rule of the same weight that was there before.
  int lastOld = -1;
  for (const auto& rule : sheet->rules())
    if (rule.specificity == 1 && rule.order < static_cast<int>(before)) lastOld = rule.order;
  bool seenNew = false;
  for (const auto& rule : sheet->rules()) {
    if (rule.specificity != 1) continue;
    if (rule.order >= static_cast<int>(before)) seenNew = true;
    if (seenNew) {
      EXPECT_GE(rule.order, static_cast<int>(before)) << "an old rule after a settings rule";
    }
  }
  EXPECT_GE(lastOld, 0);
}

}  // namespace
}  // namespace settings
