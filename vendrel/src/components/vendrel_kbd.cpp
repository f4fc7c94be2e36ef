#include "vendrel/src/components/vendrel_kbd.h"

#include "engine/ui/layout.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

// The cap's bottom edge, thicker than its hairline sides like a key's front face.
constexpr double kBottomEdge = 2;

}  // namespace

ui::Child VendrelKbd::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  double base = inheritedFontSize(context);
  double a = 0.8 * base;
  double b = t.len("vendrel-hairline");
  std::vector<std::string> families = t.families("vendrel-font-mono");
  const ui::TextStyle* ambient = VendrelDefaultTextStyle::maybeOf(context);
  ui::TextStyle style = ambient ? *ambient : ui::TextStyle{};
  if (!families.empty()) style.family = families.front();
  if (families.size() >= 2) style.fallbacks = std::vector<std::string>(families.begin() + 1, families.end());
  style.color = toUi(t.color("vendrel-text-muted"));
  style.size = a;
  style.height = 1.0;
  style.underline = false;

  KitBoxPainter box;
  box.radius = t.radius("sm");
  box.fill = toUi(t.color("vendrel-surface-sunken"));
  box.border = toUi(t.color("vendrel-border"));
  box.borderWidth = b;
  box.bottomWidth = kBottomEdge;
  box.insetWidth = b;
  ui::EdgeInsets padding{0.5 * a + b, b + 0.25 * a, 0.5 * a + b, 0.25 * a + kBottomEdge};
  ui::Child label = styledLabel(child, style, true);
  return make<KitBox>(box, make<ui::Padding>(padding, make<LineBox>(a, label)));
}

ui::Size LineBox::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  if (self.childCount() == 0) return c.constrain({0, height});
  ui::Element& child = self.child(0);
  ui::Size s = child.layout(ui::Constraints{0, c.maxWidth, 0, ui::kInfinity});
  ui::Size size = c.constrain({s.width, height});
  child.setOffset({0, (size.height - s.height) / 2});
  return size;
}

}  // namespace vendrel
