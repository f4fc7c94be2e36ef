#include "vendrel/src/components/exact_lines.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "vendrel/src/tokens/line_box.h"

namespace vendrel {
namespace {

struct LinesData : ui::RenderData {
  double engineLine = 0;
  int lines = 0;
  double firstOffset = 0;
};

double roundAway(double x) { return std::round(x); }

}  // namespace

std::unique_ptr<ui::RenderData> ExactLines::createData() const { return std::make_unique<LinesData>(); }

ui::Child ExactLines::of(std::shared_ptr<ui::Text> text, const TextStyle& style, double pixelRatio) {
  if (!style.fontSize || !style.height || !(*style.height > 0)) return text;
  double L = *style.height * *style.fontSize;
  std::optional<double> baseline;
  if (pixelRatio != 1) baseline = leadedBaseline(style, L, pixelRatio);
  double r = pixelRatio > 0 ? pixelRatio : 1;
  double snapped = std::round(L * r) / r;
  return std::make_shared<ExactLines>(snapped, baseline, std::move(text));
}

double ExactLines::engineLine(double h, double L) {
  double base = roundAway(L);
  for (double v : {base, base - 1, base + 1}) {
    if (!(v > 0)) continue;
    double k = roundAway(h / v);
    if (k > 0 && std::abs(h - k * v) <= 0.01) return v;
  }
  return base;
}

ui::Size ExactLines::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  auto& d = self.data<LinesData>();
  d.lines = 0;
  d.firstOffset = 0;
  if (self.childCount() == 0) return c.smallest();
  ui::Element& child = self.child(0);
  ui::Size size = child.layout(c);
  child.setOffset({0, 0});
  d.engineLine = engineLine(size.height, lineHeight);
  bool paragraph = ui::Text::paragraphOf(child) != nullptr;
  int n = paragraph && d.engineLine > 0 ? static_cast<int>(roundAway(size.height / d.engineLine)) : 0;
  if (n > 0 && std::abs(size.height - n * d.engineLine) <= 0.01) {
    d.lines = n;
    if (firstLineBaseline) d.firstOffset = *firstLineBaseline - child.firstBaseline();
    return c.constrain({size.width, n * lineHeight});
  }
  return c.constrain(size);
}

double ExactLines::baseline(const ui::RenderElement& self) const {
  if (self.childCount() == 0) return 0;
  auto& d = const_cast<ui::RenderElement&>(self).data<LinesData>();
  double b = self.child(0).firstBaseline();
  return d.lines > 0 ? b + d.firstOffset : b;
}

void ExactLines::paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const {
  if (self.childCount() == 0) return;
  auto& d = self.data<LinesData>();
  double a = d.engineLine;
  if (d.lines == 0 || (lineHeight == a && d.firstOffset == 0)) {
    self.paintChild(0, canvas, origin);
    return;
  }
  if (d.lines == 1) {
    self.paintChild(0, canvas, origin + ui::Offset{0, d.firstOffset});
    return;
  }
  double w = self.size().width;
  for (int i = 0; i < d.lines; ++i) {
    ui::Offset at = origin + ui::Offset{0, d.firstOffset + (lineHeight - a) * i};
    double top = i * a - (i == 0 ? a : 0);
    double bottom = (i + 1) * a + (i == d.lines - 1 ? a : 0);
    canvas.save();
    canvas.clipRect(ui::Rect::fromLTRB(at.x - w, at.y + top, at.x + 2 * w, at.y + bottom));
    self.paintChild(0, canvas, at);
    canvas.restore();
  }
}

ui::Matrix ExactLines::childTransform(const ui::RenderElement& self, const ui::Element& child) const {
  // The framework maps hits through one transform per child, so hits follow the first line's shift; the
  // lines below are off by at most (L - a) per line, a fraction of a pixel.
  auto& d = const_cast<ui::RenderElement&>(self).data<LinesData>();
  return ui::Matrix::translation(child.offset() + ui::Offset{0, d.lines > 0 ? d.firstOffset : 0});
}

}  // namespace vendrel
