#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <cairo.h>

#include "engine/ui/geometry.h"
#include "engine/ui/image_filters.h"

namespace engine::ui {

class Paragraph;

struct Radius {
  double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;
  static Radius all(double r) { return {r, r, r, r}; }
  bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
  bool operator==(const Radius&) const = default;
};

// A path in logical coordinates; even-odd decides which areas of self-crossing shapes are inside.
class Path {
 public:
  Path& moveTo(double x, double y);
  Path& lineTo(double x, double y);
  Path& cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  Path& quadTo(double x1, double y1, double x2, double y2);
  Path& arc(double cx, double cy, double r, double a0, double a1);
  Path& close();
  Path& addRect(const Rect& r);
  Path& addRRect(const Rect& r, const Radius& radius);
  Path& addOval(const Rect& r);
  Path& addPath(const Path& p, Offset at = {});
  bool evenOdd = false;
  void apply(cairo_t* cr) const;
  bool contains(Offset p) const;
  Rect bounds() const;
  // Every number that decides the shape, appended to `out`: equal lists draw equal shapes, which is what
  // caches of drawn shapes key on.
  void appendShape(std::vector<double>& out) const;

 private:
  enum class Op { move, line, cubic, arc, close };
  struct Cmd {
    Op op;
    double v[6];
  };
  std::vector<Cmd> cmds_;
  Offset current_;
};

struct GradientStop {
  double position;
  Color color;
};
struct LinearGradient {
  Offset from, to;
  std::vector<GradientStop> stops;
};
struct RadialGradient {
  Offset center;
  double radius;
  std::vector<GradientStop> stops;
};
using Brush = std::variant<Color, LinearGradient, RadialGradient>;

// Painting on Cairo in logical pixels. Layers composite what is drawn inside them as one picture.
class Canvas {
 public:
  explicit Canvas(cairo_t* cr) : cr_(cr) {}
  cairo_t* cairo() const { return cr_; }

  void save() { cairo_save(cr_); }
  void restore() { cairo_restore(cr_); }
  void translate(Offset o) { cairo_translate(cr_, o.x, o.y); }
  void scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
  void transform(const Matrix& m) { cairo_transform(cr_, &m.m); }
  void clipRect(const Rect& r);
  void clipRRect(const Rect& r, const Radius& radius);
  void clipPath(const Path& p);
  // Everything until restoreLayer is composited at once with this opacity.
  void saveLayer(double opacity);
  void restoreLayer();

  void fillRect(const Rect& r, const Brush& brush);
  void fillRRect(const Rect& r, const Radius& radius, const Brush& brush);
  void strokeRRect(const Rect& r, const Radius& radius, const Brush& brush, double width);
  void fillPath(const Path& p, const Brush& brush);
  void strokePath(const Path& p, const Brush& brush, double width);
  void drawParagraph(const Paragraph& p, Offset at);
  void drawImage(cairo_surface_t* image, const Rect& dst, double opacity = 1);
  // drawImage at full opacity for an image that `recipe` fully describes (a blurred shadow): the scaled
  // picture is kept at device resolution, by the recipe and the transform, and later frames copy it.
  void drawKeptImage(cairo_surface_t* image, const Rect& dst, std::vector<double> recipe);
  // Blurs (and recolours) what is already painted under the current clip inside rect, then paints it
  // back: the backdrop of frosted panels.
  void backdropFilter(const Rect& rect, double sigma, const std::optional<ColorMatrix>& matrix = std::nullopt);

 private:
  void setBrush(const Brush& brush);
  bool fillFromKeptGradient(const Rect& r, const Radius& radius, const Brush& brush);
  cairo_t* cr_;
  std::vector<double> layerOpacity_;
};

void roundedRectPath(cairo_t* cr, const Rect& r, const Radius& radius);

}  // namespace engine::ui
