#include "app/looks/custom_css.h"

#include <gtest/gtest.h>

#include "app/looks/accent_sheets.h"

namespace looks {
namespace {

const std::string kBoost = ":root:root:root:root:root:root:root:root";

CustomCssResult checked(const std::string& text) {
  static auto sheets = AccentSheets::load();
  std::vector<vendrel::Attrs> sets = {{{"platform", "mobile"}, {"theme", "light"}},
                                      {{"platform", "mobile"}, {"theme", "dark"}},
                                      {{"platform", "desktop"}, {"theme", "light"}},
                                      {{"platform", "desktop"}, {"theme", "dark"}}};
  return CustomCss::check(text, sheets->base(), sets);
}

std::vector<std::string> problemsOf(const std::string& text) {
  std::vector<std::string> problems;
  CustomCss::read(text, problems);
  return problems;
}

TEST(CustomCss, OneVariableIsBoosted) {
  auto result = checked(":root { --app-accent: #ff5c8a; }");
  EXPECT_EQ(result.css, kBoost + ":root { --app-accent: #ff5c8a; }\n");
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(result.count, 1);
}

TEST(CustomCss, ReadingRules) {
  std::vector<std::string> problems;
  auto entries = CustomCss::read(".app-side { --x: 4px }", problems);
  EXPECT_EQ(CustomCss::write(entries), kBoost + " .app-side { --x: 4px; }\n");
  entries = CustomCss::read(":root { --x: 1 !important }", problems);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].value, "1");
  entries = CustomCss::read("a, :root, [data-theme='dark'] { --x: 1; --y: 2 }", problems);
  EXPECT_EQ(entries.size(), 4u);
  entries = CustomCss::read(":root { --x: 1", problems);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(problems.back(), "A { is never closed.");
}

TEST(CustomCss, Sentences) {
  const std::pair<std::string, std::string> cases[] = {
      {"body { --x: 1 }",
       "\"body\" is passed over: the app has no elements to match. Use :root, [data-theme='dark'] or one of "
       "the "
       "app's classes."},
      {":root { color: red }", "\"color: red\" does nothing here: only variables (--name: value) are read."},
      {":root { --x: }", "--x has no value."},
      {":root { --x }", "--x has no value."},
      {"@media (x) { :root { --x: 1 } }", "@media (x) is passed over: @ rules are not read here."},
      {":root { a { --x: 1 } }", ":root is passed over: rules inside rules are not read here."},
      {"words here", "\"words here\" is not a rule: a rule is a selector and { }."},
  };
  for (const auto& [text, sentence] : cases) {
    auto problems = problemsOf(text);
    ASSERT_FALSE(problems.empty()) << text;
    EXPECT_EQ(problems.front(), sentence) << text;
  }
  EXPECT_TRUE(problemsOf("/* only a comment */").empty());
}

TEST(CustomCss, Selectors) {
  for (const char* good : {":root", "[data-theme='dark']", ":root:not([data-theme-preset]) .app-side",
                           ".app-side", "[data-x=\"y\"]", ":root [data-font]"})
    EXPECT_TRUE(CustomCss::isSelector(good)) << good;
  for (const char* bad : {"body", "*", "#id", "div > p", ":rooty", "[data-]", "[data-x", ":not(.a)"})
    EXPECT_FALSE(CustomCss::isSelector(bad)) << bad;
}

TEST(CustomCss, Shortened) {
  EXPECT_EQ(CustomCss::shortened(std::string(60, 'a')), std::string(60, 'a'));
  EXPECT_EQ(CustomCss::shortened(std::string(61, 'a')), std::string(57, 'a') + "...");
  EXPECT_EQ(CustomCss::shortened("  a \n\t b "), "a b");
}

TEST(CustomCss, BreakingEntriesAreLeftOut) {
  auto result = checked(":root { --vendrel-accent-hue: 200; --app-accent: 12px; --app-danger-x: red; }");
  EXPECT_EQ(result.count, 2);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0], "--app-accent: 12px is left out: with it, app-accent can't be read");
}

TEST(CustomCss, UnreadableWordsNameTheLightPage) {
  auto result = checked(":root { --app-ink: #F8F8F8; }");
  EXPECT_EQ(result.count, 0);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0],
            "--app-ink: #F8F8F8 is left out: with it, the words can't be read on the light page");
}

TEST(CustomCss, Limits) {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += ":root { --v" + std::to_string(i) + ": 1 }";
  std::vector<std::string> problems;
  EXPECT_EQ(CustomCss::read(text, problems).size(), 400u);
  EXPECT_TRUE(checked(text).problems.empty());
  auto over = checked(text + ":root { --w: 1 }");
  EXPECT_EQ(over.problems, std::vector<std::string>{"Only the first 400 declarations are read."});
  EXPECT_EQ(over.count, 400);
  auto longText = checked(std::string(20001, ' '));
  EXPECT_EQ(longText.problems, std::vector<std::string>{"Only the first 20000 characters are read."});
}

TEST(CustomCss, StoredSwitch) {
  MemoryChoices state;
  EXPECT_FALSE(CustomCss::on(state));
  CustomCss::save(state, std::string(20005, 'x'), true);
  EXPECT_EQ(state.values["custom_css"].size(), 20000u);
  EXPECT_EQ(state.values["custom_css_on"], "on");
  EXPECT_EQ(CustomCss::used(state).size(), 20000u);
  state.values["custom_css_on"] = "yes";
  EXPECT_EQ(CustomCss::used(state), "");
}

}  // namespace
}  // namespace looks
