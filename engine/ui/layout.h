#pragma once

#include <functional>
#include <optional>

#include "engine/ui/canvas.h"
#include "engine/ui/render_component.h"

namespace engine::ui {

// Fixed width and/or height; an unset side follows the child (or the smallest allowed).
class SizedBox : public RenderComponent {
 public:
  SizedBox(std::optional<double> width, std::optional<double> height, Child child = nullptr)
      : RenderComponent(child ? Children{std::move(child)} : Children{}), width(width), height(height) {}
  std::optional<double> width, height;
  Size layout(RenderElement& self, const Constraints& c) const override;
};

class ConstrainedBox : public RenderComponent {
 public:
  ConstrainedBox(Constraints extra, Child child) : RenderComponent({std::move(child)}), extra(extra) {}
  Constraints extra;
  Size layout(RenderElement& self, const Constraints& c) const override;
};

class Padding : public RenderComponent {
 public:
  Padding(EdgeInsets padding, Child child) : RenderComponent({std::move(child)}), padding(padding) {}
  EdgeInsets padding;
  Size layout(RenderElement& self, const Constraints& c) const override;
  double baseline(const RenderElement& self) const override;
};

// x and y from -1 (start) to 1 (end).
struct Alignment {
  double x = 0, y = 0;
  static Alignment topLeft() { return {-1, -1}; }
  static Alignment center() { return {0, 0}; }
  static Alignment bottomRight() { return {1, 1}; }
  Offset along(Size outer, Size inner) const {
    return {(outer.width - inner.width) * (x + 1) / 2, (outer.height - inner.height) * (y + 1) / 2};
  }
};

class Align : public RenderComponent {
 public:
  Align(Alignment alignment, Child child) : RenderComponent({std::move(child)}), alignment(alignment) {}
  Alignment alignment;
  std::optional<double> widthFactor, heightFactor;
  Size layout(RenderElement& self, const Constraints& c) const override;
};

class Center : public Align {
 public:
  explicit Center(Child child) : Align(Alignment::center(), std::move(child)) {}
};

enum class Axis { horizontal, vertical };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch };
enum class MainAxisSize { min, max };
enum class FlexFit { tight, loose };

// Shares the space left by the other children of a row or column.
class Flexible : public RenderComponent {
 public:
  Flexible(Child child, int flex = 1, FlexFit fit = FlexFit::loose) : RenderComponent({std::move(child)}), flex(flex), fit(fit) {}
  int flex;
  FlexFit fit;
};

class Expanded : public Flexible {
 public:
  explicit Expanded(Child child, int flex = 1) : Flexible(std::move(child), flex, FlexFit::tight) {}
};

class Flex : public RenderComponent {
 public:
  Flex(Axis axis, Children children) : RenderComponent(std::move(children)), axis(axis) {}
  Axis axis;
  MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
  MainAxisSize mainAxisSize = MainAxisSize::max;
  double spacing = 0;
  Size layout(RenderElement& self, const Constraints& c) const override;
};

class Row : public Flex {
 public:
  explicit Row(Children children) : Flex(Axis::horizontal, std::move(children)) {}
};
class Column : public Flex {
 public:
  explicit Column(Children children) : Flex(Axis::vertical, std::move(children)) {}
};

// Placed by its edges inside a stack.
class Positioned : public RenderComponent {
 public:
  explicit Positioned(Child child) : RenderComponent({std::move(child)}) {}
  std::optional<double> left, top, right, bottom, width, height;
  static std::shared_ptr<Positioned> fill(Child child) {
    auto p = std::make_shared<Positioned>(std::move(child));
    p->left = p->top = p->right = p->bottom = 0.0;
    return p;
  }
};

enum class StackFit { loose, expand, passthrough };

class Stack : public RenderComponent {
 public:
  explicit Stack(Children children) : RenderComponent(std::move(children)) {}
  Alignment alignment = Alignment::topLeft();
  StackFit fit = StackFit::loose;
  bool clip = false;
  Size layout(RenderElement& self, const Constraints& c) const override;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
};

struct BoxShadow {
  Color color;
  Offset offset;
  double blur = 0;  // CSS blur radius; the Gaussian's deviation is half of it
  double spread = 0;
};

struct BoxDecoration {
  std::optional<Brush> fill;
  Radius radius;
  std::optional<Color> borderColor;
  double borderWidth = 0;
  std::vector<BoxShadow> shadows;
};

class DecoratedBox : public RenderComponent {
 public:
  DecoratedBox(BoxDecoration decoration, Child child = nullptr)
      : RenderComponent(child ? Children{std::move(child)} : Children{}), decoration(std::move(decoration)) {}
  BoxDecoration decoration;
  Size layout(RenderElement& self, const Constraints& c) const override;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
  bool hitTestSelf(const RenderElement&, Offset) const override { return decoration.fill.has_value(); }
};

void paintShadow(Canvas& canvas, const Rect& rect, const Radius& radius, const BoxShadow& shadow);

class ColoredBox : public DecoratedBox {
 public:
  ColoredBox(Color color, Child child = nullptr) : DecoratedBox(filled(color), std::move(child)) {}

 private:
  static BoxDecoration filled(Color c) {
    BoxDecoration d;
    d.fill = Brush{c};
    return d;
  }
};

class ClipRRect : public RenderComponent {
 public:
  ClipRRect(Radius radius, Child child) : RenderComponent({std::move(child)}), radius(radius) {}
  Radius radius;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
  bool hitShapeContains(const RenderElement& self, Offset p) const override;
};

// Clips to a path made for the box's size; even-odd paths cut holes.
class ClipPath : public RenderComponent {
 public:
  ClipPath(std::function<Path(Size)> clipper, Child child) : RenderComponent({std::move(child)}), clipper(std::move(clipper)) {}
  std::function<Path(Size)> clipper;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
  bool hitShapeContains(const RenderElement& self, Offset p) const override;
};

class Opacity : public RenderComponent {
 public:
  Opacity(double opacity, Child child) : RenderComponent({std::move(child)}), opacity(opacity) {}
  double opacity;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
};

// Paints and hit-tests its child through a transform about an alignment point of the box.
class Transform : public RenderComponent {
 public:
  Transform(Matrix matrix, Child child, Alignment origin = Alignment::center())
      : RenderComponent({std::move(child)}), matrix(matrix), origin(origin) {}
  Matrix matrix;
  Alignment origin;
  Matrix childTransform(const RenderElement& self, const Element& child) const override;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
  bool hitsOnlyInside() const override { return false; }
};

// Paints with a function, below its child; sizes to the child or to `size` without one.
class CustomPaint : public RenderComponent {
 public:
  CustomPaint(std::function<void(Canvas&, Size)> painter, Child child = nullptr, Size size = {})
      : RenderComponent(child ? Children{std::move(child)} : Children{}), painter(std::move(painter)), size(size) {}
  std::function<void(Canvas&, Size)> painter;
  std::function<void(Canvas&, Size)> foregroundPainter;
  Size size;
  Size layout(RenderElement& self, const Constraints& c) const override;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
};

// Lays its child out but neither paints it nor lets it be hit; the child keeps its state.
class Offstage : public RenderComponent {
 public:
  Offstage(bool offstage, Child child) : RenderComponent({std::move(child)}), offstage(offstage) {}
  bool offstage;
  Size layout(RenderElement& self, const Constraints& c) const override;
  bool showsChild(const RenderElement&, const Element&) const override { return !offstage; }
};

// Blurs and recolours what lies behind its box (clipped to the radius), then paints its child on top.
class BackdropFilter : public RenderComponent {
 public:
  BackdropFilter(double sigma, Child child) : RenderComponent({std::move(child)}), sigma(sigma) {}
  double sigma;
  std::optional<ColorMatrix> matrix;
  Radius radius;
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override;
};

}  // namespace engine::ui
