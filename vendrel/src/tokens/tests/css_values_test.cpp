#include "vendrel/src/tokens/css_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vendrel/src/tokens/css_format_exception.h"
#include "vendrel/src/tokens/tests/css_test_support.h"

namespace vendrel {
namespace {

using testing::messageOf;

TEST(CssShadows, Layers) {
  auto layers = evalShadows("0 1px 2px rgb(0 0 0 / 20%), inset 0 0 0 1px white");
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].dy, 1);
  EXPECT_EQ(layers[0].blur, 2);
  EXPECT_FALSE(layers[0].inset);
  EXPECT_NEAR(layers[0].color.a, 0.2, 1e-12);
  EXPECT_TRUE(layers[1].inset);
  EXPECT_EQ(layers[1].spread, 1);
  EXPECT_NEAR(layers[1].color.r, 1, 1e-6);

  auto defaults = evalShadows("1px -2px INSET");
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_EQ(defaults[0].dx, 1);
  EXPECT_EQ(defaults[0].dy, -2);
  EXPECT_EQ(defaults[0].blur, 0);
  EXPECT_TRUE(defaults[0].inset);
  EXPECT_EQ(defaults[0].color, (Color{0, 0, 0, 1}));

  EXPECT_TRUE(evalShadows("none").empty());
  EXPECT_TRUE(evalShadows("  ").empty());
  EXPECT_EQ(evalShadows("calc(1px + 1px) 0 2rem 0 black")[0].blur, 32);
}

TEST(CssShadows, Errors) {
  EXPECT_EQ(messageOf([] { evalShadows("2px"); }), "not a shadow: \"2px\"");
  // A colour word first makes the lengths part of the colour.
  EXPECT_EQ(messageOf([] { evalShadows("black 0 1px"); }), "not a shadow: \"black 0 1px\"");
  EXPECT_EQ(messageOf([] { evalShadows("0 1px, 2px"); }), "not a shadow: \"2px\"");
}

TEST(CssShadow, BoxShadowConversion) {
  EXPECT_NEAR(CssShadow::blurRadiusOf(4), 1.5 / 0.57735, 1e-12);
  EXPECT_EQ(CssShadow::blurRadiusOf(1), 0);
  EXPECT_EQ(CssShadow::blurRadiusOf(0), 0);
  std::vector<CssShadow> layers = {{1, 1, 4, 0, {}, true}, {2, 2, 0, 1, {}, false}, {3, 3, 6, -1, {}, false}};
  auto outer = outerShadows(layers);
  ASSERT_EQ(outer.size(), 2u);
  EXPECT_EQ(outer[0].dx, 2);
  EXPECT_EQ(outer[0].spread, 1);
  EXPECT_EQ(outer[1].dx, 3);
  EXPECT_NEAR(outer[1].blurRadius, 2.5 / 0.57735, 1e-12);
  EXPECT_TRUE(outerShadows({{0, 0, 1, 0, {}, true}}).empty());
}

TEST(CssCurves, NamesAndBeziers) {
  EXPECT_EQ(evalCurve(" Linear "), Curve::identity());
  EXPECT_EQ(evalCurve("ease"), Curve::cubic(0.25, 0.1, 0.25, 1));
  EXPECT_EQ(evalCurve("ease-in"), Curve::cubic(0.42, 0, 1, 1));
  EXPECT_EQ(evalCurve("ease-out"), Curve::cubic(0, 0, 0.58, 1));
  EXPECT_EQ(evalCurve("ease-in-out"), Curve::cubic(0.42, 0, 0.58, 1));
  EXPECT_EQ(evalCurve("cubic-bezier(0.2, 0, 0, 1)"), Curve::cubic(0.2, 0, 0, 1));
  EXPECT_EQ(messageOf([] { evalCurve("cubic-bezier(0.2, 0, 0)"); }),
            "cubic-bezier() takes four: \"cubic-bezier(0.2, 0, 0)\"");
  EXPECT_EQ(messageOf([] { evalCurve("bounce"); }), "not an easing: \"bounce\"");
  EXPECT_THROW(evalCurve("cubic-bezier(0.2, 0, 0, 1px)"), NumberFormatError);
  EXPECT_THROW(evalCurve("cubic-bezier(0.2, 0, 0, calc(1))"), NumberFormatError);
}

TEST(CssCurves, Transform) {
  Curve ease = Curve::cubic(0.42, 0, 0.58, 1);
  EXPECT_NEAR(ease.transform(0.5), 0.5, 1e-6);
  EXPECT_EQ(ease.transform(0), 0);
  EXPECT_EQ(ease.transform(1), 1);
  EXPECT_LT(ease.transform(0.25), 0.25);
  EXPECT_EQ(Curve::identity().transform(0.3), 0.3);
}

TEST(CssDurations, MillisecondsAndSeconds) {
  EXPECT_EQ(evalDuration("200"), Duration(200000));
  EXPECT_EQ(evalDuration("200ms"), Duration(200000));
  EXPECT_EQ(evalDuration("1.5s"), Duration(1500000));
  EXPECT_EQ(evalDuration("0.0016"), Duration(2));
  EXPECT_EQ(evalDuration("-0.0016"), Duration(-2));
  EXPECT_THROW(evalDuration("1e300s"), CssFormatException);
}

TEST(CssTransitions, DurationAndEasing) {
  EXPECT_EQ(evalTransition("200ms ease-out"), (Transition{Curve::cubic(0, 0, 0.58, 1), Duration(200000)}));
  EXPECT_EQ(evalTransition("200ms"), (Transition{Curve::identity(), Duration(200000)}));
  EXPECT_EQ(evalTransition("1s cubic-bezier(0.2, 0, 0, 1)").curve, Curve::cubic(0.2, 0, 0, 1));
  EXPECT_EQ(messageOf([] { evalTransition("  "); }), "not a transition: \"  \"");
  EXPECT_EQ(messageOf([] { evalTransition("200ms ease 10ms"); }), "not an easing: \"ease 10ms\"");
}

TEST(CssGradients, DirectionsAndStops) {
  struct Case {
    const char* text;
    double angle;
    std::size_t stops;
  } cases[] = {
      {"linear-gradient(black, white)", 180, 2},
      {"linear-gradient(to top, black, white)", 0, 2},
      {"linear-gradient(to right, black, white)", 90, 2},
      {"linear-gradient(to top right, black, white)", 45, 2},
      {"linear-gradient(to bottom right, black, white)", 135, 2},
      {"linear-gradient(to bottom left, black, white)", 225, 2},
      {"linear-gradient(to left top, black, white)", 315, 2},
      {"linear-gradient(to nowhere, black, white)", 180, 2},
      {"linear-gradient(45deg, black, white)", 45, 2},
      {"linear-gradient(0.5turn, black, white)", 180, 2},
      {"linear-gradient(in oklch, black, white)", 180, 8},
      {"linear-gradient(to right in oklab, black, white)", 90, 8},
      {"linear-gradient(black 10% 20%, white)", 180, 3},
      {"linear-gradient(to top left, black, white 40%, transparent)", 315, 9},
  };
  for (const Case& c : cases) {
    auto gradient = evalGradient(c.text);
    ASSERT_TRUE(gradient) << c.text;
    EXPECT_DOUBLE_EQ(gradient->angle, c.angle) << c.text;
    EXPECT_EQ(gradient->stops.size(), c.stops) << c.text;
    EXPECT_EQ(gradient->colors.size(), c.stops) << c.text;
  }
  EXPECT_FALSE(evalGradient(""));
  EXPECT_FALSE(evalGradient(" NONE "));
}

TEST(CssGradients, PositionsAndInsertedStops) {
  auto spread = evalGradient("linear-gradient(black, white, black 60%, white, white, white)");
  ASSERT_TRUE(spread);
  std::vector<double> expected = {0, 0.3, 0.6, 0.6 + 0.4 / 3, 0.6 + 0.8 / 3, 1};
  ASSERT_EQ(spread->stops.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(spread->stops[i], expected[i], 1e-12) << i;

  auto fading = evalGradient("linear-gradient(to top left, black, white 40%, transparent)");
  ASSERT_TRUE(fading);
  EXPECT_NEAR(fading->stops[1], 0.4, 1e-12);
  EXPECT_NEAR(fading->stops[2], 0.4 + 0.6 / 7, 1e-12);
  // Stops fading to transparent keep white's colour and lose only alpha.
  EXPECT_NEAR(fading->colors[2].r, 1, 1e-6);
  EXPECT_NEAR(fading->colors[2].a, 6.0 / 7, 1e-12);
  EXPECT_EQ(fading->stops.back(), 1);

  auto outOfOrder = evalGradient("linear-gradient(black 80%, white 20%)");
  EXPECT_EQ(outOfOrder->stops, (std::vector<double>{0.8, 0.2}));
}

TEST(CssGradients, Errors) {
  EXPECT_EQ(messageOf([] { evalGradient("radial-gradient(black, white)"); }),
            "not a linear gradient: \"radial-gradient(black, white)\"");
  EXPECT_EQ(messageOf([] { evalGradient("linear-gradient(to right, black)"); }),
            "a gradient needs two stops: \"linear-gradient(to right, black)\"");
  EXPECT_EQ(messageOf([] { evalGradient("linear-gradient(black 10px, white)"); }),
            "not a colour: \"black 10px\"");
}

TEST(CssGradients, PainterAlignment) {
  auto down = CssLinearGradient{180, {}, {}}.toGradient();
  EXPECT_NEAR(down.begin.x, 0, 1e-12);
  EXPECT_NEAR(down.begin.y, -1, 1e-12);
  EXPECT_NEAR(down.end.y, 1, 1e-12);
  auto diagonal = CssLinearGradient{45, {}, {}}.toGradient();
  EXPECT_NEAR(diagonal.begin.x, -1, 1e-12);
  EXPECT_NEAR(diagonal.begin.y, 1, 1e-12);
  EXPECT_NEAR(diagonal.end.x, 1, 1e-12);
  EXPECT_NEAR(diagonal.end.y, -1, 1e-12);
}

}  // namespace
}  // namespace vendrel
