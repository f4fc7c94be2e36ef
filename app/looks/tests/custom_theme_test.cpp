#include "app/looks/custom_theme.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/json.h"

namespace looks {
namespace {

CustomTheme lightAbc() {
  return {"abc",       false, {0xFF, 0xFF, 0xFF}, {0xF2, 0xF2, 0xF2}, {0x11, 0x11, 0x11}, {0x00, 0x8B, 0x8A},
          std::nullopt};
}

CustomTheme darkAbc() {
  return {"abc",     true, {0x14, 0x14, 0x14}, {0x22, 0x22, 0x22}, {0xEE, 0xEE, 0xEE}, {0x51, 0xFC, 0xFB},
          "readable"};
}

std::string codeOf(std::vector<std::uint8_t> payload, const char* prefix) {
  return prefix + base::toBase64Url(payload, false);
}

std::vector<std::uint8_t> payloadOf(std::uint8_t first, const std::string& name) {
  std::vector<std::uint8_t> p = {first, 255, 255, 255, 242, 242, 242, 17, 17, 17, 0, 139, 138};
  for (char c : name)
    p.push_back(static_cast<std::uint8_t>(c));
  return p;
}

TEST(CustomTheme, PublishedCodes) {
  EXPECT_EQ(lightAbc().code(), "QX1AP____Ly8hEREQCLimFiYw");
  EXPECT_EQ(darkAbc().code(), "QX2BRQUFCIiIu7u7lH8-2FiYw");
  auto light = CustomTheme::decode("QX1AP____Ly8hEREQCLimFiYw");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->name, "abc");
  EXPECT_EQ(light->accent, (Rgb{0x00, 0x8B, 0x8A}));
  auto dark = CustomTheme::decode("QX2BRQUFCIiIu7u7lH8-2FiYw");
  ASSERT_TRUE(dark);
  EXPECT_TRUE(dark->dark);
  EXPECT_EQ(dark->font, "readable");
}

TEST(CustomTheme, CodeInsideASentence) {
  auto look = CustomTheme::decode("try my look QX1AP____Ly8hEREQCLimFiYw. it's nice");
  ASSERT_TRUE(look);
  EXPECT_EQ(look->code(), "QX1AP____Ly8hEREQCLimFiYw");
}

TEST(CustomTheme, RefusedCodes) {
  const std::pair<std::string, const char*> cases[] = {
      {codeOf(payloadOf(2, "abc"), "QX1"), "version 1 with a font"},
      {codeOf(payloadOf(0, "abc"), "QX2"), "version 2 without a font"},
      {codeOf(payloadOf(8, "abc"), "QX2"), "font number 4"},
      {codeOf(payloadOf(0, "   "), "QX1"), "blank name"},
      {codeOf(payloadOf(0, "a\tb"), "QX1"), "tab in name"},
      {codeOf(payloadOf(0, "a\xff"), "QX1"), "not UTF-8"},
      {codeOf(payloadOf(0, ""), "QX1"), "13 bytes"},
      {codeOf(payloadOf(0, std::string(41, 'a')), "QX1"), "54 bytes"},
      {"QX1!!!!", "no code"},
  };
  for (const auto& [code, why] : cases)
    EXPECT_FALSE(CustomTheme::decode(code)) << why;
}

TEST(CustomTheme, Problems) {
  auto look = lightAbc();
  look.ink = {0x77, 0x77, 0x77};
  look.surface = {0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(look.problem());
  look.ink = {0x99, 0x99, 0x99};
  EXPECT_EQ(look.problem(), "The words can't be read on the background");
  look = lightAbc();
  look.surface = {0x22, 0x22, 0x22};
  EXPECT_EQ(look.problem(), "The words can't be read on the surface");
  look = lightAbc();
  look.name = std::string(41, 'x');
  EXPECT_EQ(look.problem(), "The name is too long");
  look.name = std::string(40, 'x');
  EXPECT_FALSE(look.problem());
  look.name = "  ";
  EXPECT_EQ(look.problem(), "Give it a name");
  look = lightAbc();
  look.font = "comic";
  EXPECT_EQ(look.problem(), "That font isn't one of the app's");
}

TEST(CustomTheme, OnAccentAndCss) {
  auto look = lightAbc();
  EXPECT_EQ(look.onAccent(), (Rgb{0x16, 0x18, 0x1D}));
  auto css = look.css();
  EXPECT_EQ(css.rfind(":root[data-theme-preset='custom'] {\n  --vendrel-gray-1: #FFFFFF;\n", 0), 0u);
  EXPECT_NE(
      css.find("  --vendrel-gray-12: #111111;\n}\n:root:root:root:root[data-theme-preset='custom'] {\n"),
      std::string::npos);
  EXPECT_NE(css.find("  --vendrel-glass-border: rgba(17, 17, 17, 0.12);\n"), std::string::npos);
  EXPECT_NE(css.find("  --app-scrim: rgba(17, 17, 17, 0.4);\n"), std::string::npos);
  EXPECT_NE(css.find("  --app-on-accent: #16181D;\n"), std::string::npos);
  EXPECT_NE(css.find("  --app-raised: var(--app-gray-1);\n"), std::string::npos);
  const std::string end = "  --app-info: #008B8A;\n}\n";
  EXPECT_EQ(css.substr(css.size() - end.size()), end);
  EXPECT_EQ(look.attrs("desktop"),
            (vendrel::Attrs{{"platform", "desktop"}, {"theme", "light"}, {"theme-preset", "custom"}}));
}

TEST(CustomTheme, SaveUseAndRemove) {
  MemoryChoices state;
  state.values["bubble"] = "red";
  auto a = lightAbc();
  auto b = darkAbc();
  CustomTheme::save(state, a, std::nullopt);
  EXPECT_EQ(state.values["custom_theme"], a.code());
  EXPECT_EQ(state.values["bubble"], "theme");
  EXPECT_EQ(state.values["bubble_before_look"], "red");
  CustomTheme::save(state, a, std::nullopt);
  EXPECT_EQ(CustomTheme::saved(state).size(), 1u);
  auto gone = darkAbc();
  gone.name = "gone";
  CustomTheme::save(state, b, gone);
  EXPECT_EQ(CustomTheme::saved(state).size(), 2u);
  auto edited = b;
  edited.name = "night";
  CustomTheme::save(state, edited, b);
  auto saved = CustomTheme::saved(state);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].name, "night");
  CustomTheme::remove(state, edited);
  EXPECT_EQ(state.values["custom_theme"], "");
  EXPECT_EQ(state.values["bubble"], "red");
  EXPECT_EQ(CustomTheme::saved(state).size(), 1u);
}

TEST(CustomTheme, SavedSkipsWhatDoesNotDecode) {
  MemoryChoices state;
  state.values["custom_themes"] = "[1, \"junk\", \"QX1AP____Ly8hEREQCLimFiYw\"]";
  EXPECT_EQ(CustomTheme::saved(state).size(), 1u);
  state.values["custom_themes"] = "{";
  EXPECT_TRUE(CustomTheme::saved(state).empty());
}

}  // namespace
}  // namespace looks
