#include "vendrel/src/components/text_selection_toolbar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/pointer_components.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/tap_region.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

constexpr double kPi = 3.14159265358979323846;
// How far below the selection's lower edge a toolbar that does not fit above goes.
constexpr double kBelowGap = 20;

ui::Child toolbarButton(const ui::ContextMenuItem& item, double height) {
  std::string label = selectionItemLabel(item);
  auto pressable = make<VendrelPressable>(
      [label, height](ui::BuildContext& context, const PressState& state) -> ui::Child {
        const Tokens& t = VendrelTheme::of(context);
        ui::TextStyle style = toUi(kitFont(t, t.color("vendrel-text"), t.fontSize("sm"), "medium"));
        auto text = make<ui::Text>(label, style);
        text->options.singleLine = true;
        auto box = make<ui::SizedBox>(
            std::nullopt, height,
            make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), 0), make<ui::Center>(text)));
        ui::Color fill = state.pressed ? toUi(t.color("vendrel-active")) : ui::Color{0, 0, 0, 0};
        return make<ui::ColoredBox>(fill, box);
      });
  auto action = item.onPressed;
  pressable->onTap = [action] {
    if (action) action();
  };
  pressable->haptic = HapticKind::light;
  pressable->focusable = false;
  pressable->semanticLabel = label;
  return pressable;
}

}  // namespace

std::string selectionItemLabel(const ui::ContextMenuItem& item) {
  if (!item.label.empty()) return item.label;
  switch (item.kind) {
    case ui::ContextMenuItemKind::cut:
      return "Cut";
    case ui::ContextMenuItemKind::copy:
      return "Copy";
    case ui::ContextMenuItemKind::paste:
      return "Paste";
    case ui::ContextMenuItemKind::selectAll:
      return "Select all";
  }
  return "";
}

ui::Child VendrelTextSelectionToolbar::build(ui::BuildContext& context) const {
  ui::Children buttons;
  const Tokens& t = VendrelTheme::of(context);
  double hairline = t.len("vendrel-hairline");
  double controlHeight = t.len("vendrel-control-height-sm");
  for (const ui::ContextMenuItem& item : items)
    if (!selectionItemLabel(item).empty())
      buttons.push_back(toolbarButton(item, controlHeight - 2 * hairline));
  if (buttons.empty()) return make<ui::SizedBox>(0.0, 0.0);

  double gap = t.space(2), margin = t.space(2);
  double top = context.root().media().padding.top;
  ui::Offset above = anchors.primary - ui::Offset{0, gap};
  ui::Offset below = anchors.secondary.value_or(anchors.primary) + ui::Offset{0, kBelowGap};
  bool fitsAbove = controlHeight <= above.y - margin - (top + margin);

  auto row = make<ui::Row>(buttons);
  row->mainAxisSize = ui::MainAxisSize::min;
  auto strip = make<ui::ScrollView>(row, nullptr, ui::Axis::horizontal);
  strip->shrinkWrap = true;
  double radius = t.radius("md");
  KitBoxPainter painter;
  painter.radius = radius;
  painter.fill = toUi(t.color("vendrel-surface-raised"));
  painter.border = toUi(t.color("vendrel-border"));
  painter.borderWidth = hairline;
  for (const BoxShadow& s : t.shadow("vendrel-shadow-3"))
    painter.shadows.push_back(toUi(s));
  auto box = make<KitBox>(
      painter,
      make<ui::ClipRRect>(ui::Radius::all(radius), make<ui::Padding>(ui::EdgeInsets::all(hairline), strip)));
  ui::EdgeInsets margins{margin, top + margin, margin, margin};
  // The toolbar belongs with the field: pressing it is not a press outside the field.
  auto region = make<ui::TapRegion>(box);
  region->group = ui::TapRegion::kEditableText;
  return make<ToolbarPlacement>(above, below, fitsAbove, margins, region);
}

ui::Size ToolbarPlacement::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  ui::Size size = c.biggest();
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) size = c.smallest();
  ui::Rect area =
      ui::Rect::fromLTRB(margins.left, margins.top, size.width - margins.right, size.height - margins.bottom);
  if (self.childCount() == 0) return size;
  ui::Element& child = self.child(0);
  ui::Size s = child.layout(ui::Constraints{0, std::max(0.0, area.width), 0, std::max(0.0, area.height)});
  ui::Offset anchor = fitsAbove ? above : below;
  double x = std::clamp(anchor.x - s.width / 2, area.left, std::max(area.left, area.right() - s.width));
  double y = fitsAbove ? anchor.y - s.height : anchor.y;
  y = std::clamp(y, area.top, std::max(area.top, area.bottom() - s.height));
  child.setOffset({x, y});
  return size;
}

double VendrelTextSelectionControls::rotationOf(SelectionHandleKind kind) {
  switch (kind) {
    case SelectionHandleKind::left:
      return kPi / 2;
    case SelectionHandleKind::right:
      return 0;
    case SelectionHandleKind::collapsed:
      return kPi / 4;
  }
  return 0;
}

ui::Rect VendrelTextSelectionControls::handleRect(SelectionHandleKind kind, ui::Offset point) {
  // The point is the box's top-left corner turned about the centre by the handle's rotation.
  double half = kHandleSize / 2, a = rotationOf(kind);
  ui::Offset corner{-half * std::cos(a) + half * std::sin(a), -half * std::sin(a) - half * std::cos(a)};
  ui::Offset center = point - corner;
  return {center.x - half, center.y - half, kHandleSize, kHandleSize};
}

ui::Path VendrelTextSelectionControls::teardrop() {
  ui::Path p;
  p.addOval({0, 0, kHandleSize, kHandleSize});
  p.addRect({0, 0, kHandleSize / 2, kHandleSize / 2});
  return p;
}

ui::Child VendrelTextSelectionControls::handle(SelectionHandleKind kind, ui::Offset point,
                                               std::function<void(ui::Offset)> onDrag,
                                               std::function<void()> onDragEnd,
                                               std::function<void()> onTap) const {
  ui::Color color = handleColor;
  auto paint = make<ui::CustomPaint>(
      [color](ui::Canvas& canvas, ui::Size) {
        // Circle and square overlap; painted as one shape they must not cancel out.
        ui::Path shape;
        shape.addOval({0, 0, kHandleSize, kHandleSize});
        canvas.fillPath(shape, color);
        ui::Path corner;
        corner.addRect({0, 0, kHandleSize / 2, kHandleSize / 2});
        canvas.fillPath(corner, color);
      },
      nullptr, ui::Size{kHandleSize, kHandleSize});
  auto turned = make<ui::Transform>(ui::Matrix::rotation(rotationOf(kind)), paint);
  ui::GestureCallbacks g;
  g.onTap = std::move(onTap);
  g.onDragUpdate = [onDrag](const ui::DragUpdate& u) {
    if (onDrag) onDrag(u.globalPosition);
  };
  g.onDragEnd = [onDragEnd](ui::Offset) {
    if (onDragEnd) onDragEnd();
  };
  auto gesture = make<ui::GestureDetector>(g, make<ui::SizedBox>(kHandleSize, kHandleSize, turned),
                                           ui::HitBehavior::translucent);
  ui::Rect r = handleRect(kind, point);
  const char* name = kind == SelectionHandleKind::left    ? "selection-handle-left"
                     : kind == SelectionHandleKind::right ? "selection-handle-right"
                                                          : "selection-handle-caret";
  auto region = make<ui::TapRegion>(gesture);
  region->group = ui::TapRegion::kEditableText;
  auto placed = ui::keyed(name, make<ui::Positioned>(region));
  placed->left = r.left;
  placed->top = r.top;
  placed->width = r.width;
  placed->height = r.height;
  return placed;
}

}  // namespace vendrel
