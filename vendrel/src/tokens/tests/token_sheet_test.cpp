#include <gtest/gtest.h>

#include <string>

#include "vendrel/src/tokens/token_sheet.h"

namespace vendrel {
namespace {

using Conditions = std::vector<TokenCondition>;

TokenCondition attr(std::string name, std::optional<std::string> value = std::nullopt, bool negated = false) {
  return {std::move(name), std::move(value), negated, false};
}
TokenCondition cls(std::string name) { return {std::move(name), std::nullopt, false, true}; }

std::string valueOf(const TokenRule& rule, const std::string& name) {
  for (const auto& [n, v] : *rule.declarations) {
    if (n == name) return v;
  }
  return "(none)";
}

TEST(TokenSheet, Declarations) {
  auto sheet = TokenSheet::parse(":root { --a: 1px; --a: 2px; --b:  1px\n   solid ; color: red; --c: f(a;b) }");
  ASSERT_EQ(sheet.rules().size(), 1u);
  const TokenRule& rule = sheet.rules()[0];
  EXPECT_EQ(valueOf(rule, "--a"), "2px");
  EXPECT_EQ(valueOf(rule, "--b"), "1px solid");
  EXPECT_EQ(valueOf(rule, "--c"), "f(a;b)");
  EXPECT_EQ(rule.declarations->size(), 3u);
  EXPECT_EQ(rule.specificity, 1);

  EXPECT_TRUE(TokenSheet::parse(":root { color: red }").rules().empty());
  EXPECT_TRUE(TokenSheet::parse(":root { }").rules().empty());
  EXPECT_EQ(valueOf(TokenSheet::parse(":root{--x:1 !important}").rules()[0], "--x"), "1 !important");
}

TEST(TokenSheet, Selectors) {
  struct Case {
    const char* selector;
    Conditions conditions;
    Conditions subject;
    int specificity;
  } cases[] = {
      {"[data-theme='dark'] .card", {attr("theme", "dark"), cls("card")}, {cls("card")}, 2},
      {":root:not([data-theme=dark])", {attr("theme", "dark", true)}, {}, 2},
      {":root[data-theme='dark']", {attr("theme", "dark")}, {attr("theme", "dark")}, 2},
      {"[data-look]", {attr("look")}, {attr("look")}, 1},
      {"[data-hue=\"purple'] .a.b", {attr("hue", "purple"), cls("a"), cls("b")}, {cls("a"), cls("b")}, 3},
      {".app-side\n[data-x=]", {cls("app-side"), attr("x", "")}, {attr("x", "")}, 2},
      {":root:root:root", {}, {}, 3},
  };
  for (const Case& c : cases) {
    auto sheet = TokenSheet::parse(std::string(c.selector) + " { --x: 1 }");
    ASSERT_EQ(sheet.rules().size(), 1u) << c.selector;
    const TokenRule& rule = sheet.rules()[0];
    EXPECT_EQ(rule.conditions, c.conditions) << c.selector;
    ASSERT_TRUE(rule.subject) << c.selector;
    EXPECT_EQ(*rule.subject, c.subject) << c.selector;
    EXPECT_EQ(rule.specificity, c.specificity) << c.selector;
  }
}

TEST(TokenSheet, UnreadableSelectorsAreDroppedAlone) {
  for (const char* selector : {"h1", "#id", "*", ".a > .b", ".a + .b", ":hover", "[theme=dark]", ":not(.a)",
                               "[data-=x]", ".1a", ""}) {
    EXPECT_TRUE(TokenSheet::parse(std::string(selector) + " { --x: 1 }").rules().empty()) << selector;
  }
  auto sheet = TokenSheet::parse("[data-theme='dark'] .card, h1 { --x: 1 }");
  ASSERT_EQ(sheet.rules().size(), 1u);
  EXPECT_EQ(sheet.rules()[0].conditions, (Conditions{attr("theme", "dark"), cls("card")}));
}

TEST(TokenSheet, ConditionHolds) {
  Attrs attrs{{"theme", "dark"}, {"look", ""}};
  Classes classes{"card"};
  EXPECT_TRUE(attr("theme", "dark").holds(attrs, classes));
  EXPECT_FALSE(attr("theme", "Dark").holds(attrs, classes));
  EXPECT_TRUE(attr("look").holds(attrs, classes));
  EXPECT_FALSE(attr("font").holds(attrs, classes));
  EXPECT_TRUE(attr("theme", "light", true).holds(attrs, classes));
  EXPECT_FALSE(attr("theme", "dark", true).holds(attrs, classes));
  EXPECT_TRUE(cls("card").holds(attrs, classes));
  EXPECT_FALSE(cls("theme").holds(attrs, classes));
}

TEST(TokenSheet, AtRulesCommentsAndNesting) {
  struct Case {
    const char* text;
    std::size_t rules;
    bool reducedMotion;
  } cases[] = {
      {"@media (prefers-reduced-motion: reduce) { :root { --vendrel-duration-fast: 0ms } }", 1, true},
      {"@media (prefers-reduced-motion: no-preference) { :root { --x: 0 } }", 1, true},
      {"@media (min-width: 600px) { :root { --x: 0 } }", 0, false},
      {"@supports (x: y) { :root { --x: 0 } } :root { --y: 1 }", 1, false},
      {".a { .b { --x: 1 } }", 0, false},
      {"/* :root { --x: 1 } */", 0, false},
      {"/* a */ :root { --x: 1 } /* b */", 1, false},
      {"@import url(a.css); :root { --x: 1 }", 1, false},
      {"@charset \"utf-8\"; :root { --x: 1 }", 1, false},
      {":root { --x: 1 } /* never closed :root { --y: 2 }", 1, false},
      {":root { --x: 1 } :root { --y: 2", 2, false},
      {"no braces at all", 0, false},
  };
  for (const Case& c : cases) {
    auto sheet = TokenSheet::parse(c.text);
    ASSERT_EQ(sheet.rules().size(), c.rules) << c.text;
    if (c.rules > 0) {
      EXPECT_EQ(sheet.rules()[0].reducedMotion, c.reducedMotion) << c.text;
    }
  }
}

TEST(TokenSheet, OrderBySpecificityThenPlace) {
  auto sheet = TokenSheet::parse(":root { --x: 1 } [data-theme='dark'] { --x: 2 } :root { --x: 3 } "
                                 ":root:root { --x: 4 }");
  ASSERT_EQ(sheet.rules().size(), 4u);
  EXPECT_EQ(valueOf(sheet.rules()[0], "--x"), "1");
  EXPECT_EQ(valueOf(sheet.rules()[1], "--x"), "2");
  EXPECT_EQ(valueOf(sheet.rules()[2], "--x"), "3");
  EXPECT_EQ(valueOf(sheet.rules()[3], "--x"), "4");
  EXPECT_EQ(sheet.rules()[1].order, 1);

  auto two = TokenSheet::parseAll({":root { --x: first } .a { --y: 1 }", ":root { --x: second }"});
  ASSERT_EQ(two.rules().size(), 3u);
  EXPECT_EQ(valueOf(two.rules()[0], "--x"), "first");
  EXPECT_EQ(valueOf(two.rules()[2], "--x"), "second");
  EXPECT_EQ(two.rules()[2].order, 2);
}

TEST(TokenSheet, AppendContinuesTheOrder) {
  auto sheet = TokenSheet::parse(":root { --x: 1 } :root:root { --x: 2 }");
  TokenRule extra{{cls("settingsScreen")}, std::nullopt,
                  std::make_shared<Declarations>(Declarations{{"--x", "3"}}), 1, 0, false};
  sheet.append({extra});
  ASSERT_EQ(sheet.rules().size(), 3u);
  EXPECT_EQ(sheet.rules()[1].order, 2);
  EXPECT_FALSE(sheet.rules()[1].subject);
  EXPECT_EQ(valueOf(sheet.rules()[2], "--x"), "2");
}

TEST(TokenSheet, OversizedAndDeeplyNestedInputIsSkipped) {
  std::string huge(TokenSheet::kMaxSheetLength + 1, ' ');
  huge.replace(0, 16, ":root { --x: 1 }");
  EXPECT_TRUE(TokenSheet::parse(huge).rules().empty());

  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "@media (prefers-reduced-motion) { ";
  nested += ":root { --x: 1 }";
  for (int i = 0; i < 200; ++i) nested += " }";
  EXPECT_TRUE(TokenSheet::parse(nested).rules().empty());
  EXPECT_EQ(TokenSheet::parse("@media (prefers-reduced-motion) { @media (prefers-reduced-motion) { "
                              ":root { --x: 1 } } }")
                .rules()
                .size(),
            1u);
}

}  // namespace
}  // namespace vendrel
