#include "vendrel/src/components/qr_view.h"

#include <cmath>
#include <memory>

#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/qr_matrix.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

constexpr int kQuietModules = 4;

double lightness(const ui::Color& c) {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

void paintCode(cairo_t* cr, const QrMatrix& matrix, ui::Size size, const ui::Color& dark,
               const ui::Color& light) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, light.r, light.g, light.b, light.a);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  const double side = std::min(size.width, size.height);
  const double fit = side / (matrix.side + 2 * kQuietModules);
  // Whole pixels per module keep every module the same size and the edges sharp; a square too small for
  // that still draws, at the fraction.
  const double unit = fit >= 1 ? std::floor(fit) : fit;
  const double x0 = std::round((size.width - unit * matrix.side) / 2);
  const double y0 = std::round((size.height - unit * matrix.side) / 2);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, dark.r, dark.g, dark.b, dark.a);
  for (int y = 0; y < matrix.side; ++y) {
    for (int x = 0; x < matrix.side;) {
      if (!matrix.at(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < matrix.side && matrix.at(end, y))
        ++end;
      cairo_rectangle(cr, x0 + x * unit, y0 + y * unit, (end - x) * unit, unit);
      x = end;
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

ui::Child QrView::build(ui::BuildContext& context) const {
  std::optional<ui::Color> inkColor = ink, paperColor = paper;
  if (auto tokens = VendrelTheme::maybeOf(context)) {
    if (!inkColor) inkColor = toUi(tokens->color("vendrel-text"));
    if (!paperColor) paperColor = toUi(tokens->color("vendrel-bg"));
  }
  std::shared_ptr<const QrMatrix> matrix;
  if (auto encoded = QrMatrix::encode(text)) matrix = std::make_shared<const QrMatrix>(std::move(*encoded));
  std::function<void(ui::Canvas&, ui::Size)> painter = [](ui::Canvas&, ui::Size) {};
  if (matrix && inkColor && paperColor) {
    const bool inkIsDarker = lightness(*inkColor) <= lightness(*paperColor);
    const ui::Color dark = inkIsDarker ? *inkColor : *paperColor;
    const ui::Color light = inkIsDarker ? *paperColor : *inkColor;
    painter = [matrix, dark, light](ui::Canvas& canvas, ui::Size size) {
      paintCode(canvas.cairo(), *matrix, size, dark, light);
    };
  }
  ui::SemanticsProperties reading;
  reading.role = ui::SemanticsRole::image;
  reading.label = label;
  return std::make_shared<ui::Semantics>(
      reading, std::make_shared<ui::ExcludeSemantics>(std::make_shared<ui::SizedBox>(
                   side, side,
                   std::make_shared<ui::ClipRRect>(ui::Radius::all(radius),
                                                   std::make_shared<ui::CustomPaint>(painter)))));
}

}  // namespace vendrel
