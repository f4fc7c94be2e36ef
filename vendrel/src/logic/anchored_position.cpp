#include "vendrel/src/logic/anchored_position.h"

#include <algorithm>
#include <cmath>

#include "vendrel/src/tokens/oklch.h"

namespace vendrel {
namespace {

double roundHalfUp(double v) { return std::floor(v + 0.5); }

// The outline commands of SVG path data, absolute only; arcs are circular, small and clockwise.
class Outline {
 public:
  Outline& m(double x, double y) {
    path_.push_back({PathElement::Kind::move, {{x, y}}});
    at_ = {x, y};
    return *this;
  }
  Outline& l(double x, double y) {
    path_.push_back({PathElement::Kind::line, {{x, y}}});
    at_ = {x, y};
    return *this;
  }
  Outline& h(double x) { return l(x, at_.y); }
  Outline& v(double y) { return l(at_.x, y); }
  Outline& a(double r, double x, double y) {
    PathPoint p0 = at_, p1{x, y};
    double dx = p1.x - p0.x, dy = p1.y - p0.y, chord = std::hypot(dx, dy);
    if (!(r > 0) || chord == 0) return l(x, y);
    r = std::max(r, chord / 2);
    double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
    PathPoint mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    PathPoint n{-dy / chord, dx / chord};
    // Of the two centres, the one around which p0 turns to p1 with a growing angle (clockwise on screen).
    PathPoint c{mid.x + n.x * h, mid.y + n.y * h};
    auto cross = [&](PathPoint c2) { return (p0.x - c2.x) * (p1.y - c2.y) - (p0.y - c2.y) * (p1.x - c2.x); };
    if (cross(c) < 0) c = {mid.x - n.x * h, mid.y - n.y * h};
    double a0 = std::atan2(p0.y - c.y, p0.x - c.x);
    double a1 = std::atan2(p1.y - c.y, p1.x - c.x);
    double sweep = a1 - a0;
    while (sweep < 0) sweep += 2 * M_PI;
    double k = 4.0 / 3.0 * std::tan(sweep / 4) * r;
    PathPoint c1{p0.x - std::sin(a0) * k, p0.y + std::cos(a0) * k};
    PathPoint c2{p1.x + std::sin(a1) * k, p1.y - std::cos(a1) * k};
    path_.push_back({PathElement::Kind::cubic, {c1, c2, p1}});
    at_ = p1;
    return *this;
  }
  Outline& z() {
    path_.push_back({PathElement::Kind::close, {}});
    return *this;
  }
  VectorPath take() { return std::move(path_); }

 private:
  VectorPath path_;
  PathPoint at_;
};

}  // namespace

AnchorSide sideOf(Placement p) {
  switch (p) {
    case Placement::top: case Placement::topStart: case Placement::topEnd: return AnchorSide::top;
    case Placement::bottom: case Placement::bottomStart: case Placement::bottomEnd: return AnchorSide::bottom;
    case Placement::left: case Placement::leftStart: case Placement::leftEnd: return AnchorSide::left;
    default: return AnchorSide::right;
  }
}

AnchorAlignment alignmentOf(Placement p) {
  switch (p) {
    case Placement::topStart: case Placement::bottomStart: case Placement::leftStart: case Placement::rightStart:
      return AnchorAlignment::start;
    case Placement::topEnd: case Placement::bottomEnd: case Placement::leftEnd: case Placement::rightEnd:
      return AnchorAlignment::end;
    default: return AnchorAlignment::center;
  }
}

Placement placementOf(AnchorSide side, AnchorAlignment alignment) {
  int base = static_cast<int>(side) * 3;
  int offset = alignment == AnchorAlignment::center ? 0 : alignment == AnchorAlignment::start ? 1 : 2;
  return static_cast<Placement>(base + offset);
}

std::string placementText(Placement p) {
  static const char* const sides[] = {"top", "bottom", "left", "right"};
  std::string text = sides[static_cast<int>(sideOf(p))];
  switch (alignmentOf(p)) {
    case AnchorAlignment::start: return text + "-start";
    case AnchorAlignment::end: return text + "-end";
    default: return text;
  }
}

std::string AnchoredPosition::toString() const {
  return "AnchoredPosition(" + placementText(placement) + " at " + shortestDecimal(x) + ", " + shortestDecimal(y) +
         ", arrow " + shortestDecimal(arrowOffset) + ")";
}

AnchoredPosition computeAnchoredPosition(bool rtl, PanelSize panel, Placement placement, AnchorRect a,
                                         PanelSize view, double g) {
  const double M = kScreenMargin, W = view.width, H = view.height, w = panel.width, h = panel.height;
  AnchorSide side = sideOf(placement);
  AnchorAlignment align = alignmentOf(placement);
  switch (side) {
    case AnchorSide::bottom:
      if (a.bottom + g + h > H - M && a.top - g - h > M) side = AnchorSide::top;
      break;
    case AnchorSide::top:
      if (a.top - g - h < M && a.bottom + g + h < H - M) side = AnchorSide::bottom;
      break;
    case AnchorSide::right:
      if (a.right + g + w > W - M && a.left - g - w > M) side = AnchorSide::left;
      break;
    case AnchorSide::left:
      if (a.left - g - w < M && a.right + g + w < W - M) side = AnchorSide::right;
      break;
  }
  double x = 0, y = 0, arrow = 0;
  if (side == AnchorSide::top || side == AnchorSide::bottom) {
    y = side == AnchorSide::bottom ? a.bottom + g : a.top - g - h;
    if (align == AnchorAlignment::center) {
      x = a.centerX() - w / 2;
    } else if ((rtl && align == AnchorAlignment::start) || (!rtl && align == AnchorAlignment::end)) {
      x = a.right - w;
    } else {
      x = a.left;
    }
    x = std::max(M, std::min(x, W - w - M));
    arrow = a.centerX() - x;
  } else {
    x = side == AnchorSide::right ? a.right + g : a.left - g - w;
    y = align == AnchorAlignment::start ? a.top : align == AnchorAlignment::end ? a.bottom - h : a.centerY() - h / 2;
    y = std::max(M, std::min(y, H - h - M));
    arrow = a.centerY() - y;
  }
  return {roundHalfUp(x), roundHalfUp(y), static_cast<PhysicalSide>(side), placementOf(side, align), arrow};
}

double projectArrowOffset(AnchorRect a, const AnchoredPosition& p) {
  bool vertical = p.side == PhysicalSide::top || p.side == PhysicalSide::bottom;
  return roundHalfUp(vertical ? a.centerX() - p.x : a.centerY() - p.y);
}

ArrowGlassShape buildArrowGlassShape(Placement placement, std::optional<double> arrowOffset, double Hb, double radius,
                                     double Wb) {
  const double A = kArrowHeight, half = kArrowHalfWidth;
  double r = std::max(0.0, std::min(radius, std::min(Wb, Hb) / 2 - 1));
  AnchorSide side = sideOf(placement);
  bool vertical = side == AnchorSide::top || side == AnchorSide::bottom;
  double L = vertical ? Wb : Hb;
  double t;
  if (arrowOffset) {
    t = std::max(r + half, std::min(*arrowOffset, L - r - half));
  } else {
    AnchorAlignment al = alignmentOf(placement);
    t = al == AnchorAlignment::start ? 21 : al == AnchorAlignment::center ? L / 2 : L - 21;
  }
  Outline o;
  switch (side) {
    case AnchorSide::bottom:
      o.m(r, A).l(t - half, A).l(t, 0).l(t + half, A).l(Wb - r, A).a(r, Wb, A + r).l(Wb, Hb + A - r)
          .a(r, Wb - r, Hb + A).l(r, Hb + A).a(r, 0, Hb + A - r).l(0, A + r).a(r, r, A).z();
      break;
    case AnchorSide::top:
      o.m(r, 0).l(Wb - r, 0).a(r, Wb, r).l(Wb, Hb - r).a(r, Wb - r, Hb).l(t + half, Hb).l(t, Hb + A)
          .l(t - half, Hb).l(r, Hb).a(r, 0, Hb - r).l(0, r).a(r, r, 0).z();
      break;
    case AnchorSide::right:
      o.m(A + r, 0).l(Wb + A - r, 0).a(r, Wb + A, r).l(Wb + A, Hb - r).a(r, Wb + A - r, Hb).l(A + r, Hb)
          .a(r, A, Hb - r).l(A, t + half).l(0, t).l(A, t - half).l(A, r).a(r, A + r, 0).z();
      break;
    case AnchorSide::left:
      o.m(r, 0).l(Wb - r, 0).a(r, Wb, r).l(Wb, t - half).l(Wb + A, t).l(Wb, t + half).l(Wb, Hb - r)
          .a(r, Wb - r, Hb).l(r, Hb).a(r, 0, Hb - r).l(0, r).a(r, r, 0).z();
      break;
  }
  return {o.take()};
}

}  // namespace vendrel
