#include <gtest/gtest.h>

#include "vendrel/src/logic/anchored_position.h"

namespace vendrel {
namespace {

const PanelSize kView{400, 300};

TEST(AnchoredPositionTest, PlacementsFlipOnlyTowardsRoom) {
  struct Case {
    const char* name;
    Placement placement;
    AnchorRect anchor;
    PanelSize panel;
    Placement expected;
    double x, y;
  } cases[] = {
      // Near the bottom with room above: flips to the top, keeping its alignment.
      {"flip up", Placement::bottomStart, {50, 250, 100, 270}, {120, 80}, Placement::topStart, 50, 162},
      // No room on either side: stays and runs past the bottom edge.
      {"no room", Placement::bottomStart, {50, 100, 100, 120}, {120, 250}, Placement::bottomStart, 50, 128},
      // Bottom edge exactly on H - 8 does not flip.
      {"strict", Placement::bottom, {150, 100, 250, 120}, {100, 164}, Placement::bottom, 150, 128},
      // Top without room above flips down.
      {"flip down", Placement::top, {150, 20, 250, 40}, {100, 50}, Placement::bottom, 150, 48},
      // Right without room flips left; the cross axis follows the alignment and clamps.
      {"flip left", Placement::rightEnd, {330, 10, 380, 30}, {100, 60}, Placement::leftEnd, 222, 8},
      // Left with room stays; centre alignment on the vertical axis.
      {"left", Placement::left, {200, 100, 220, 140}, {100, 40}, Placement::left, 92, 100},
  };
  for (const Case& c : cases) {
    AnchoredPosition p = computeAnchoredPosition(false, c.panel, c.placement, c.anchor, kView, 8);
    EXPECT_EQ(p.placement, c.expected) << c.name;
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.name;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.name;
  }
}

TEST(AnchoredPositionTest, AlignmentFollowsTextDirectionAndClampsToTheMargin) {
  AnchorRect anchor{200, 50, 260, 70};
  EXPECT_DOUBLE_EQ(computeAnchoredPosition(true, {100, 40}, Placement::bottomStart, anchor, kView, 8).x, 160);
  EXPECT_DOUBLE_EQ(computeAnchoredPosition(true, {100, 40}, Placement::bottomEnd, anchor, kView, 8).x, 200);
  EXPECT_DOUBLE_EQ(computeAnchoredPosition(false, {100, 40}, Placement::bottomEnd, anchor, kView, 8).x, 160);
  // Wider than the view minus both margins: the left margin wins.
  EXPECT_DOUBLE_EQ(computeAnchoredPosition(false, {390, 40}, Placement::bottom, anchor, kView, 8).x, 8);
  // Centred under an anchor near the left edge: pushed to 8, and the arrow moves towards the anchor.
  AnchoredPosition p = computeAnchoredPosition(false, {100, 40}, Placement::bottom, {0, 50, 20, 70}, kView, 12);
  EXPECT_DOUBLE_EQ(p.x, 8);
  EXPECT_DOUBLE_EQ(p.arrowOffset, 2);
  EXPECT_EQ(p.toString(), "AnchoredPosition(bottom at 8, 82, arrow 2)");
}

TEST(AnchoredPositionTest, RoundingIsHalfUp) {
  AnchoredPosition p = computeAnchoredPosition(false, {100, 40}, Placement::bottomStart, {20.5, 0, 60, 9.5}, kView, 1);
  EXPECT_DOUBLE_EQ(p.x, 21);
  EXPECT_DOUBLE_EQ(p.y, 11);  // 10.5 rounds up
  AnchoredPosition q{-10.5, 0, PhysicalSide::bottom, Placement::bottom, 0};
  EXPECT_DOUBLE_EQ(projectArrowOffset({-21, 0, 0, 0}, q), 0);  // -10.5 - -10.5
  EXPECT_DOUBLE_EQ(projectArrowOffset({-22, 0, 0, 0}, q), 0);  // -0.5 rounds up to 0
}

TEST(ArrowGlassShapeTest, ArrowCentreAndRadiusLimits) {
  // No offset yet: an end-aligned panel 200 wide draws its arrow centred at 179.
  ArrowGlassShape end = buildArrowGlassShape(Placement::bottomEnd, std::nullopt, 100, 12, 200);
  ASSERT_GE(end.path.size(), 4u);
  EXPECT_EQ(end.path[2].p[0], (PathPoint{179, 0}));
  // An offset near the edge keeps the arrow r' + 7 from it.
  ArrowGlassShape near = buildArrowGlassShape(Placement::bottom, 2.0, 100, 12, 200);
  EXPECT_EQ(near.path[2].p[0], (PathPoint{19, 0}));
  // A radius beyond half the shorter side becomes half of it minus 1; 0 draws straight corners only.
  ArrowGlassShape big = buildArrowGlassShape(Placement::top, 50.0, 40, 100, 100);
  EXPECT_EQ(big.path[0].p[0], (PathPoint{19, 0}));
  ArrowGlassShape square = buildArrowGlassShape(Placement::left, 20.0, 40, 0, 100);
  for (const PathElement& e : square.path) EXPECT_NE(e.kind, PathElement::Kind::cubic);
  // Corner arcs end where the outline says.
  ArrowGlassShape right = buildArrowGlassShape(Placement::right, 20.0, 60, 10, 100);
  EXPECT_EQ(right.path[2].kind, PathElement::Kind::cubic);
  EXPECT_EQ(right.path[2].p[2], (PathPoint{106, 10}));
}

}  // namespace
}  // namespace vendrel
