#pragma once

#include <optional>
#include <string>

#include "vendrel/src/logic/vector_path.h"

// Where a floating panel of known size goes next to its anchor: side, flip, alignment, clamping to the
// screen margin, whole pixels; and the outline of a rounded panel with an arrow at the anchor.
namespace vendrel {

enum class AnchorSide { top, bottom, left, right };
enum class AnchorAlignment { start, center, end };
enum class PhysicalSide { top, bottom, left, right };

enum class Placement {
  top, topStart, topEnd,
  bottom, bottomStart, bottomEnd,
  left, leftStart, leftEnd,
  right, rightStart, rightEnd,
};

AnchorSide sideOf(Placement placement);
AnchorAlignment alignmentOf(Placement placement);
Placement placementOf(AnchorSide side, AnchorAlignment alignment);
// "top", "bottom-start", ...
std::string placementText(Placement placement);

struct AnchorRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double centerX() const { return (left + right) / 2; }
  double centerY() const { return (top + bottom) / 2; }
  bool operator==(const AnchorRect&) const = default;
};

struct PanelSize {
  double width = 0, height = 0;
  bool operator==(const PanelSize&) const = default;
};

struct AnchoredPosition {
  double x = 0;
  double y = 0;
  PhysicalSide side = PhysicalSide::bottom;
  Placement placement = Placement::bottom;
  double arrowOffset = 0;

  bool operator==(const AnchoredPosition&) const = default;
  AnchoredPosition withArrowOffset(double offset) const {
    AnchoredPosition copy = *this;
    copy.arrowOffset = offset;
    return copy;
  }
  // "AnchoredPosition(bottom-start at 8, 40, arrow 12)"
  std::string toString() const;
};

inline constexpr double kScreenMargin = 8;

AnchoredPosition computeAnchoredPosition(bool rightToLeft, PanelSize panel, Placement placement, AnchorRect anchor,
                                         PanelSize view, double gap);

// The arrow offset for a position whose x and y were rounded.
double projectArrowOffset(AnchorRect anchor, const AnchoredPosition& position);

inline constexpr double kArrowHeight = 6;
inline constexpr double kArrowHalfWidth = 7;

struct ArrowGlassShape {
  VectorPath path;
};

ArrowGlassShape buildArrowGlassShape(Placement placement, std::optional<double> arrowOffset, double bodyHeight,
                                     double radius, double bodyWidth);

}  // namespace vendrel
