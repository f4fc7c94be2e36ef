#include <gtest/gtest.h>

#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_values.h"

namespace vendrel {
namespace {

std::string messageOf(std::string_view text) {
  try {
    evalNumber(text);
  } catch (const CssFormatException& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(CssNumber, ValuesAndUnits) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"1rem", 16},         {"2em", 32},           {"50vw", 195},         {"10vh", 84.4},
      {"1.5s", 1500},       {"90deg", 90},         {"0.25turn", 90},      {"1e2px", 100},
      {"1E2", 100},         {".5", 0.5},           {"3.", 3},             {"4ch", 32},
      {"50%", 50},          {"calc(1px, 2px)", 1}, {"min(3, 1, 2)", 1},   {"max(3, 1, 2)", 3},
      {"clamp(10, 50, 20)", 20},                   {"clamp(10, 5, 20)", 10},
      {"-(2 + 3) * 2", -10},                       {"2 - -1", 3},         {"+4", 4},
      {"CALC(2PX * 3)", 6}, {"  1 +\n2\t", 3},     {"calc(100% - 2 * 4px)", 92},
      {"1 - 2 - 3", -4},    {"8 / 2 / 2", 2},      {"2 + 3 * 4", 14},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(evalNumber(c.text), c.expected) << c.text;
}

TEST(CssNumber, ContextUnits) {
  CssContext context;
  context.em = 20;
  context.vw = 1000;
  EXPECT_DOUBLE_EQ(evalNumber("2em", context), 40);
  EXPECT_DOUBLE_EQ(evalNumber("1rem", context), 16);
  EXPECT_DOUBLE_EQ(evalNumber("10vw", context), 100);
  EXPECT_DOUBLE_EQ(evalNumber("2em", context.withEm(10)), 20);
}

TEST(CssNumber, ErrorMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"clamp(1, 2)", "clamp() takes three in \"clamp(1, 2)\""},
      {"foo(1)", "\"foo()\" is not a number in \"foo(1)\""},
      {"auto", "\"auto\" is not a number in \"auto\""},
      {"1 +", "\"1 +\" ends early"},
      {"", "\"\" ends early"},
      {"calc(1", "expected \")\" in \"calc(1\""},
      {"(1 + 2", "expected \")\" in \"(1 + 2\""},
      {"3pt", "unit \"pt\" in \"3pt\""},
      {"1 2", "unexpected \"2\" in \"1 2\""},
      {" 1 ) ", "unexpected \")\" in \" 1 ) \""},
      {"#1", "unexpected \"#1\" in \"#1\""},
  };
  for (const Case& c : cases) EXPECT_EQ(messageOf(c.text), c.message) << c.text;
}

TEST(CssNumber, TextFormOfTheError) {
  try {
    evalNumber("3pt");
    FAIL();
  } catch (const CssFormatException& e) {
    EXPECT_STREQ(e.what(), "CssFormatException: unit \"pt\" in \"3pt\"");
  }
}

TEST(CssNumber, NonFiniteResultsAreRefused) {
  // A division by zero would otherwise travel on into layout and painting.
  for (const char* text : {"4 / 0", "0 / 0", "1e400", "min(0 / 0, 5)", "-1 / 0"}) {
    EXPECT_THROW(evalNumber(text), CssFormatException) << text;
  }
  EXPECT_DOUBLE_EQ(evalNumber("min(1 / 0, 5)"), 5);
}

TEST(CssNumber, HostileInputIsRefusedWithoutRunningTheStackOut) {
  std::string deep(1000, '(');
  EXPECT_THROW(evalNumber(deep + "1"), CssFormatException);
  std::string nested;
  for (int i = 0; i < 60; ++i) nested += "calc(";
  nested += "1";
  for (int i = 0; i < 60; ++i) nested += ")";
  EXPECT_THROW(evalNumber(nested), CssFormatException);
  EXPECT_THROW(evalNumber(std::string(5000, '-') + "1"), CssFormatException);
  EXPECT_THROW(evalNumber(std::string(kMaxValueLength + 1, '1')), CssFormatException);
  EXPECT_DOUBLE_EQ(evalNumber("calc(calc(calc(calc(1))))"), 1);
}

TEST(CssSplitTop, PiecesOutsideParentheses) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(splitTop("a,,b", ','), (Pieces{"a", "", "b"}));
  EXPECT_EQ(splitTop(" a  b\n\tc ", ' '), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(splitTop("rgb(0 0 0 / 20%) 1px", ' '), (Pieces{"rgb(0 0 0 / 20%)", "1px"}));
  EXPECT_EQ(splitTop("a(b,c), [d,e], f", ','), (Pieces{"a(b,c)", "[d,e]", "f"}));
  // An unmatched closer leaves the depth below zero: nothing splits after it.
  EXPECT_EQ(splitTop("a), b, c", ','), (Pieces{"a), b, c"}));
  EXPECT_EQ(splitTop("", ','), (Pieces{""}));
  EXPECT_EQ(splitTop("", ' '), (Pieces{}));
}

TEST(CssCall, OnlyOneCallThatEndsTheText) {
  auto call = cssCall("RGB(1, 2, 3)");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->first, "rgb");
  EXPECT_EQ(call->second, "1, 2, 3");
  EXPECT_FALSE(cssCall("a(b) c(d)"));
  EXPECT_FALSE(cssCall("(b)"));
  EXPECT_FALSE(cssCall("a1(b)"));
  EXPECT_FALSE(cssCall("a(b"));
}

}  // namespace
}  // namespace vendrel
