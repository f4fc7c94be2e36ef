#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/layout.h"
#include "vendrel/src/tokens/color.h"

namespace vendrel {

namespace ui = engine::ui;

// Icon names that point in a reading direction; they are mirrored in right-to-left layouts.
const std::set<std::string_view>& mirroredIcons();
// Pixel-art versions on a 24-unit grid, for the "pixel" look.
const std::map<std::string_view, std::string_view>& pixelIcons();

// Paints filled SVG path data: fills faint first, then the shape at full strength.
struct DrawnIconPainter {
  std::vector<std::string> fills;
  std::vector<std::string> paths;
  bool pixel = false;
  std::optional<double> fade;  // none: 0.33
  Color color;
  double viewBox = 256;

  void paint(ui::Canvas& canvas, ui::Size size) const;
  bool shouldRepaint(const DrawnIconPainter& old) const;
};

// Paints one path of a 24-unit grid in one colour: the marks of plugin embeds, brand faces and the
// assistant screens.
void paintMark(ui::Canvas& canvas, ui::Size size, std::string_view pathData, const Color& color);

// The colour of the nearest icon theme, else of the surrounding text, else black.
class VendrelIconTheme : public ui::InheritedComponent {
 public:
  VendrelIconTheme(std::optional<Color> color, ui::Child child) : InheritedComponent(std::move(child)), color(color) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const VendrelIconTheme&>(old).color != color;
  }
  std::optional<Color> color;
};
class VendrelTextInk : public ui::InheritedComponent {
 public:
  VendrelTextInk(Color color, ui::Child child) : InheritedComponent(std::move(child)), color(color) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const VendrelTextInk&>(old).color != color;
  }
  Color color;
};
Color inkAt(ui::BuildContext& context);

// The painting of an icon: its painter, at its size.
class DrawnIcon : public ui::RenderComponent {
 public:
  DrawnIcon(DrawnIconPainter painter, double size) : painter(std::move(painter)), size(size) {}
  DrawnIconPainter painter;
  double size;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
  void paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const override;
};

// One icon of the catalogue at a size and colour, mirrored where it must be, in the pixel look when the
// theme asks for it.
class AppIcon : public ui::StatelessComponent {
 public:
  AppIcon(const corvel_icons::LucideIcon& icon, double size) : icon(icon), size(size) {}
  ui::Child build(ui::BuildContext& context) const override;
  corvel_icons::LucideIcon icon;
  double size;
  double strokeWidth = 2;  // kept for callers; the icons are filled shapes
  std::optional<Color> color;
  // The filled look: the icon's enclosed area, faint, under its shape. Icons of open strokes enclose
  // nothing and have no filled form; they draw their shape alone.
  bool filled = false;
  std::optional<std::string> label;
};

}  // namespace vendrel
