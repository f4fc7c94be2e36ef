#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/css_values.h"

namespace vendrel {
namespace {

void expectNear(const Oklch& actual, const Oklch& expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual.l, expected.l, tolerance) << what;
  EXPECT_NEAR(actual.c, expected.c, tolerance) << what;
  EXPECT_NEAR(actual.h, expected.h, tolerance * 100) << what;
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << what;
}

void expectNear(const Color& actual, const Color& expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
  EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
}

std::string messageOf(std::string_view text) {
  try {
    evalColor(text);
  } catch (const CssFormatException& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(Oklch, PublishedReferenceValues) {
  // The sRGB primaries and white in OKLCH, as the published CSS Color 4 examples give them.
  struct Case {
    double r, g, b;
    Oklch expected;
  } cases[] = {
      {1, 0, 0, {0.62796, 0.25768, 29.2339, 1}},
      {0, 1, 0, {0.86644, 0.29483, 142.4953, 1}},
      {0, 0, 1, {0.45201, 0.31321, 264.0520, 1}},
      {0, 0, 0, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    expectNear(Oklch::fromSrgb(c.r, c.g, c.b), c.expected, 1e-4, std::to_string(c.r) + std::to_string(c.g));
  }
  Oklch white = Oklch::fromSrgb(1, 1, 1);
  EXPECT_NEAR(white.l, 1, 1e-6);
  EXPECT_EQ(white.c, 0);
}

TEST(Oklch, RoundTripsThroughSrgb) {
  const Color colors[] = {{0, 0, 0, 1},       {1, 1, 1, 1},    {0.5, 0.5, 0.5, 1}, {1, 0, 0, 1},
                          {0, 0.545, 0.541, 1}, {0.318, 0.988, 0.984, 0.5}, {0.2, 0.4, 0.8, 0},
                          {0.02, 0.03, 0.001, 1}, {0.9, 0.1, 0.7, 1}};
  for (const Color& color : colors) {
    expectNear(Oklch::fromColor(color).toColor(), color, 1e-6, std::to_string(color.r));
  }
}

TEST(Oklch, OutOfGamutIsClippedPerChannel) {
  Color clipped = Oklch{0.7, 0.4, 150, 1}.toColor();
  for (double channel : {clipped.r, clipped.g, clipped.b}) {
    EXPECT_GE(channel, 0);
    EXPECT_LE(channel, 1);
  }
  EXPECT_EQ(clipped.r, 0);  // the red channel falls below zero; chroma is not lowered to save it
  EXPECT_EQ((Oklch{0.5, 0, 0, 7}.toColor().a), 1);
}

TEST(Oklch, Mixing) {
  Oklch a{0.5, 0.1, 350, 1}, b{0.5, 0.1, 10, 1};
  EXPECT_NEAR(Oklch::mix(a, b, 0.5, 0.5).h, 0, 1e-9);
  Oklch grey{0.5, 0, 0, 1}, blue{0.5, 0.2, 260, 1};
  EXPECT_DOUBLE_EQ(Oklch::mix(grey, blue, 0.5, 0.5).h, 260);
  Oklch withTransparent = Oklch::mix(Oklch{0.6, 0.1, 200, 1}, Oklch::transparent, 0.5, 0.5);
  expectNear(withTransparent, {0.6, 0.1, 200, 0.5}, 1e-12, "transparent");
  EXPECT_EQ(Oklch::mix(Oklch::transparent, Oklch::transparent, 0.5, 0.5), Oklch::transparent);
}

TEST(Oklch, TextForm) {
  EXPECT_EQ((Oklch{0.5, 0.1, 30, 1}.toString()), "oklch(0.5 0.1 30 / 1)");
  EXPECT_EQ(shortestDecimal(1e-7), "1e-7");
  EXPECT_EQ(shortestDecimal(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortestDecimal(-2.5), "-2.5");
  EXPECT_EQ(shortestDecimal(1e21), "1e21");
}

TEST(CssColor, SameColourWrittenDifferently) {
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {
      {"#ABC", "#aabbcc"},
      {"#aabbcc", "rgb(170, 187, 204)"},
      {"rgb(255 0 0 / 50%)", "rgb(100%, 0%, 0%, 0.5)"},
      {"rgba(255, 0, 0, 0.5)", "#ff000080"},
      {"  WHITE ", "#fff"},
      {"oklch(1 0 0)", "white"},
  };
  for (const Case& c : cases) {
    expectNear(evalColor(c.a).toColor(), evalColor(c.b).toColor(), 3e-3, std::string(c.a) + " vs " + c.b);
  }
  EXPECT_NEAR(evalColor("#abcd").alpha, 221.0 / 255, 1e-12);
}

TEST(CssColor, OklchChannels) {
  struct Case {
    const char* text;
    Oklch expected;
  } cases[] = {
      {"oklch(70% 50% 30deg)", {0.7, 0.2, 30, 1}},
      {"oklch(0.5 0.1 -30)", {0.5, 0.1, 330, 1}},
      {"oklch(0.5 0.1 none)", {0.5, 0.1, 0, 1}},
      {"oklch(0.5 0.1 720 / 0)", {0.5, 0.1, 0, 0}},
      {"oklch(0.5 0.1 0.5turn / 40%)", {0.5, 0.1, 180, 0.4}},
      {"oklch(1.2 0.6 30)", {1.2, 0.6, 30, 1}},
  };
  for (const Case& c : cases) expectNear(evalColor(c.text), c.expected, 1e-12, c.text);
}

TEST(CssColor, RelativeOklch) {
  Oklch red = evalColor("#ff0000");
  Oklch turned = evalColor("oklch(from #ff0000 l c calc(h + 180))");
  EXPECT_DOUBLE_EQ(turned.l, red.l);
  EXPECT_DOUBLE_EQ(turned.c, red.c);
  EXPECT_NEAR(turned.h, red.h + 180, 1e-9);
  EXPECT_EQ(evalColor("oklch(from #ff000080 l c h)").alpha, 1);
  EXPECT_NEAR(evalColor("oklch(from #ff000080 l c h / alpha)").alpha, 128.0 / 255, 1e-12);
  EXPECT_NEAR(evalColor("oklch(from oklch(0.5 0.1 20) calc(l - 0.1) c h)").l, 0.4, 1e-12);
  // Names glued to other words are not channel names.
  EXPECT_THROW(evalColor("oklch(from white lc c h)"), CssFormatException);
  Oklch current{0.3, 0.05, 100, 1};
  EXPECT_DOUBLE_EQ(evalColor("oklch(from currentColor l c h)", {}, current).h, 100);
}

TEST(CssColor, ColorMix) {
  expectNear(evalColor("color-mix(in oklch, white 30%, black 30%)"), {0.5, 0, 0, 0.6}, 1e-12, "30/30");
  EXPECT_EQ(evalColor("color-mix(in oklch, white 0%, black 0%)"), Oklch::transparent);
  expectNear(evalColor("color-mix(in oklch, oklch(0.6 0.1 200), transparent)"), {0.6, 0.1, 200, 0.5}, 1e-12,
             "with transparent");
  expectNear(evalColor("color-mix(in oklch, 25% white, black)"), {0.25, 0, 0, 1}, 1e-12, "leading percentage");
  expectNear(evalColor("color-mix(in srgb, #ff0000, #0000ff)").toColor(), {0.5, 0, 0.5, 1}, 1e-6, "srgb");
  expectNear(evalColor("color-mix(in srgb, #ff0000 50%, transparent)").toColor(), {1, 0, 0, 0.5}, 1e-6,
             "srgb premultiplied");
}

TEST(CssColor, CurrentColor) {
  EXPECT_EQ(evalColor("currentcolor"), Oklch::black);
  Oklch current{0.4, 0.1, 10, 0.5};
  EXPECT_EQ(evalColor("currentColor", {}, current), current);
}

TEST(CssColor, ErrorMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"red", "not a colour: \"red\""},
      {" Red ", "not a colour: \" Red \""},
      {"#abcde", "not a colour: \"#abcde\""},
      {"hsl(0 0 0)", "not a colour: \"hsl(0 0 0)\""},
      {"rgb(1 2)", "rgb() takes three channels: \"1 2\""},
      {"oklch(0.5 0.1)", "oklch() takes three channels: \"0.5 0.1\""},
      {"color-mix(in oklch, white)", "color-mix() takes a space and two colours: \"in oklch, white\""},
      {"rgb(1 2 3pt)", "unit \"pt\" in \"3pt\""},
  };
  for (const Case& c : cases) EXPECT_EQ(messageOf(c.text), c.message) << c.text;
  EXPECT_THROW(evalColor("#ggg"), NumberFormatError);
}

TEST(CssColor, DeepNestingIsRefused) {
  std::string text = "white";
  for (int i = 0; i < 40; ++i) text = "color-mix(in oklch, " + text + ", black)";
  EXPECT_THROW(evalColor(text), CssFormatException);
  // Shallow nesting still works, and the guard recovers after a refusal.
  EXPECT_NO_THROW(evalColor("color-mix(in oklch, color-mix(in oklch, white, black), black)"));
}

}  // namespace
}  // namespace vendrel
