#include "vendrel/src/components/app_icon.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/logic/svg_path.h"

namespace vendrel {
namespace {

// Catalogue data is ours, but plugin marks are not: a path that cannot be read is left out, not fatal.
std::optional<ui::Path> pathOf(std::string_view data) {
  try {
    return toUi(*svgPath(data));
  } catch (const PathFormatError&) {
    return std::nullopt;
  }
}

std::string trimmed(std::string_view s) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

void DrawnIconPainter::paint(ui::Canvas& canvas, ui::Size size) const {
  canvas.save();
  canvas.scale(size.width / viewBox, size.height / viewBox);
  ui::Color full = toUi(color);
  ui::Color faint = full.withAlpha(full.a * fade.value_or(0.33));
  for (const std::string& f : fills) {
    if (auto p = pathOf(f)) canvas.fillPath(*p, faint);
  }
  cairo_antialias_t before = cairo_get_antialias(canvas.cairo());
  if (pixel) cairo_set_antialias(canvas.cairo(), CAIRO_ANTIALIAS_NONE);
  for (const std::string& d : paths) {
    if (auto p = pathOf(d)) canvas.fillPath(*p, full);
  }
  cairo_set_antialias(canvas.cairo(), before);
  canvas.restore();
}

bool DrawnIconPainter::shouldRepaint(const DrawnIconPainter& old) const {
  return old.color != color || old.viewBox != viewBox || old.fade != fade || old.paths != paths || old.fills != fills;
}

void paintMark(ui::Canvas& canvas, ui::Size size, std::string_view pathData, const Color& color) {
  auto path = pathOf(pathData);
  if (!path) return;
  canvas.save();
  canvas.scale(size.width / 24, size.height / 24);
  canvas.fillPath(*path, toUi(color));
  canvas.restore();
}

Color inkAt(ui::BuildContext& context) {
  if (auto* theme = context.dependOn<VendrelIconTheme>(); theme && theme->color) return *theme->color;
  if (auto* text = context.dependOn<VendrelTextInk>()) return text->color;
  return Color{0, 0, 0, 1};
}

ui::Size DrawnIcon::layout(ui::RenderElement&, const ui::Constraints& c) const { return c.constrain({size, size}); }

void DrawnIcon::paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const {
  canvas.save();
  canvas.translate(origin);
  painter.paint(canvas, self.size());
  canvas.restore();
}

ui::Child AppIcon::build(ui::BuildContext& context) const {
  DrawnIconPainter painter;
  painter.color = color ? *color : inkAt(context);
  const std::string* pixelArt = nullptr;
  std::string pixelData;
  if (auto tokens = VendrelTheme::maybeOf(context)) {
    auto look = tokens->raw("app-icons");
    if (look && trimmed(*look) == "pixel") {
      auto it = pixelIcons().find(icon.name);
      if (it != pixelIcons().end()) {
        pixelData = std::string(it->second);
        pixelArt = &pixelData;
      }
    }
  }
  if (pixelArt) {
    painter.paths = {*pixelArt};
    painter.pixel = true;
    painter.viewBox = 24;
  } else {
    painter.paths = {std::string(icon.path)};
    if (filled && !icon.fill.empty()) painter.fills = {std::string(icon.fill)};
    painter.fade = 0.2;
    painter.viewBox = 256;
  }
  ui::Child drawn = make<DrawnIcon>(std::move(painter), size);
  if (mirroredIcons().count(icon.name) && VendrelDirectionality::isRightToLeft(context)) {
    drawn = make<ui::Transform>(ui::Matrix::scaling(-1, 1), drawn);
  }
  if (!label) return make<ui::ExcludeSemantics>(drawn);
  ui::SemanticsProperties props;
  props.role = ui::SemanticsRole::image;
  props.label = *label;
  return make<ui::Semantics>(props, drawn);
}

}  // namespace vendrel
