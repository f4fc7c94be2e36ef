#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "corvel_icons/src/lucide_icon.h"
#include "vendrel/src/logic/svg_path.h"

namespace vendrel {
namespace {

using Kind = PathElement::Kind;

std::string messageOf(std::string_view data) {
  try {
    parseSvgPath(data);
  } catch (const PathFormatError& e) {
    return e.message();
  }
  return "(no error)";
}

PathPoint endOf(const PathElement& e) {
  switch (e.kind) {
    case Kind::quad:
      return e.p[1];
    case Kind::cubic:
      return e.p[2];
    default:
      return e.p[0];
  }
}

TEST(SvgPath, Commands) {
  EXPECT_EQ(parseSvgPath("M0 0L10 0 10 10z"),
            (VectorPath{{Kind::move, {{0, 0}}}, {Kind::line, {{10, 0}}}, {Kind::line, {{10, 10}}}, {Kind::close, {}}}));
  EXPECT_EQ(parseSvgPath("m10 10 5 0"), (VectorPath{{Kind::move, {{10, 10}}}, {Kind::line, {{15, 10}}}}));
  EXPECT_EQ(parseSvgPath("M0 0h10v10h-10z"),
            (VectorPath{{Kind::move, {{0, 0}}},
                        {Kind::line, {{10, 0}}},
                        {Kind::line, {{10, 10}}},
                        {Kind::line, {{0, 10}}},
                        {Kind::close, {}}}));
  auto smooth = parseSvgPath("M0 0 C0 10 10 10 10 0 S20 -10 20 0");
  ASSERT_EQ(smooth.size(), 3u);
  EXPECT_EQ(smooth[2].p[0], (PathPoint{10, -10}));
  EXPECT_EQ(smooth[2].p[2], (PathPoint{20, 0}));
  // A smooth cubic after anything but a cubic starts at the current point.
  EXPECT_EQ(parseSvgPath("M5 5 L10 10 S20 0 30 10")[2].p[0], (PathPoint{10, 10}));
  auto quads = parseSvgPath("M0 0Q5 10 10 0t10 0");
  EXPECT_EQ(quads[2].p[0], (PathPoint{15, -10}));
  EXPECT_EQ(quads[2].p[1], (PathPoint{20, 0}));
  auto relative = parseSvgPath("M1 1c1 1 2 2 3 3zl1 1");
  EXPECT_EQ(relative[1].p[2], (PathPoint{4, 4}));
  EXPECT_EQ(relative[3].p[0], (PathPoint{2, 2}));  // after a close the current point is the subpath start
}

TEST(SvgPath, NumbersRunTogether) {
  auto path = parseSvgPath("M0.5.5L10-5L1e1,2E-1");
  EXPECT_EQ(path[0].p[0], (PathPoint{0.5, 0.5}));
  EXPECT_EQ(path[1].p[0], (PathPoint{10, -5}));
  EXPECT_EQ(path[2].p[0], (PathPoint{10, 0.2}));
  EXPECT_EQ(messageOf("M0 0L3e 4"), "no number at 6 in \"M0 0L3e 4\"");
}

TEST(SvgPath, Arcs) {
  auto a = parseSvgPath("M0,0A5,5,0,0,1,10,0");
  auto b = parseSvgPath("M0 0a5 5 0 0110 0");
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 3u);  // a half circle as two quarter curves
  EXPECT_EQ(endOf(a.back()), (PathPoint{10, 0}));
  EXPECT_NEAR(a[1].p[2].x, 5, 1e-9);
  EXPECT_NEAR(a[1].p[2].y, -5, 1e-9);  // clockwise on screen goes up first from the left end
  EXPECT_EQ(parseSvgPath("M0 0A0 5 0 0 1 10 0"), (VectorPath{{Kind::move, {{0, 0}}}, {Kind::line, {{10, 0}}}}));
  // Radii too small for the end point grow until the arc fits.
  auto grown = parseSvgPath("M0 0A1 1 0 0 1 10 0");
  EXPECT_EQ(endOf(grown.back()), (PathPoint{10, 0}));
  EXPECT_NEAR(grown[1].p[2].y, -5, 1e-9);
  EXPECT_EQ(parseSvgPath("M3 3A5 5 0 0 1 3 3").size(), 1u);  // no arc between equal points
  // Radii whose squares overflow have no centre to turn around: the arc is the straight line.
  EXPECT_EQ(parseSvgPath("M0 0A1e100 1e90 0 0 1 10 0"),
            (VectorPath{{Kind::move, {{0, 0}}}, {Kind::line, {{10, 0}}}}));
}

TEST(SvgPath, Errors) {
  EXPECT_EQ(messageOf("M0 0 X1 2"), "unknown command X in \"M0 0 X1 2\"");
  EXPECT_EQ(messageOf("10 10"), "no command in \"10 10\"");
  EXPECT_EQ(messageOf("M0"), "no number at 2 in \"M0\"");
  EXPECT_EQ(messageOf("M0 0z 5 5"), "no command in \"M0 0z 5 5\"");
  EXPECT_EQ(messageOf("M0 0L1e999 0"), "no number at 5 in \"M0 0L1e999 0\"");
  EXPECT_EQ(messageOf("M0 0A1 1 0 1"), "no number at 12 in \"M0 0A1 1 0 1\"");
  EXPECT_EQ(messageOf("\xC3\xA9 M"), "no command in \"\xC3\xA9 M\"");  // only ASCII letters are commands
  EXPECT_EQ(messageOf("M\xF0\x9F\x98\x80"), "no number at 1 in \"M\xF0\x9F\x98\x80\"");
  EXPECT_EQ(messageOf("M0 0L\xF0\x9F\x98\x80"), "no number at 5 in \"M0 0L\xF0\x9F\x98\x80\"");
  EXPECT_THROW(parseSvgPath(std::string(kMaxPathDataLength + 1, ' ')), PathFormatError);
  EXPECT_TRUE(parseSvgPath("  ").empty());
}

TEST(SvgPath, CacheDropsTheOldestQuarterWhenFull) {
  auto first = svgPath("M0 0L1 1");
  EXPECT_EQ(svgPath("M0 0L1 1"), first);  // parsed once
  EXPECT_THROW(svgPath("M0"), PathFormatError);
  for (int i = 1; i < 4096; ++i) svgPath("M0 0L" + std::to_string(i) + " 0");
  EXPECT_EQ(svgPathCacheSize(), 4096u);
  EXPECT_EQ(svgPath("M0 0L1 1"), first);  // a hit keeps its place and the size
  svgPath("M1 1");
  EXPECT_EQ(svgPathCacheSize(), 4096u - 1024u + 1u);
  EXPECT_NE(svgPath("M0 0L1 1"), first);  // among the oldest: parsed anew
}

TEST(SvgPath, EveryCatalogueIconReads) {
  for (const auto& icon : corvel_icons::lucideIcons()) {
    EXPECT_NO_THROW(parseSvgPath(icon.path)) << icon.name;
    EXPECT_NO_THROW(parseSvgPath(icon.fill)) << icon.name;
  }
}

}  // namespace
}  // namespace vendrel
