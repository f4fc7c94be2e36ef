#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/editable_text.h"
#include "engine/ui/layout.h"

namespace vendrel {

namespace ui = engine::ui;

// The label of a context-menu item: its own, else the kit's word for its kind.
std::string selectionItemLabel(const ui::ContextMenuItem& item);

// The toolbar over a selection: the editor's cut, copy, paste and select-all items in a raised box,
// above the selection when it fits there, else below it. Fills the overlay it is put in.
class VendrelTextSelectionToolbar : public ui::StatelessComponent {
 public:
  VendrelTextSelectionToolbar(ui::ContextMenuAnchors anchors, std::vector<ui::ContextMenuItem> items)
      : anchors(anchors), items(std::move(items)) {}
  ui::Child build(ui::BuildContext& context) const override;
  ui::ContextMenuAnchors anchors;
  std::vector<ui::ContextMenuItem> items;
};

// Places one child above an anchor when it fits there, else below another, inside margins.
class ToolbarPlacement : public ui::RenderComponent {
 public:
  ToolbarPlacement(ui::Offset above, ui::Offset below, bool fitsAbove, ui::EdgeInsets margins,
                   ui::Child child)
      : RenderComponent({std::move(child)}),
        above(above),
        below(below),
        fitsAbove(fitsAbove),
        margins(margins) {}
  ui::Offset above, below;
  bool fitsAbove;
  ui::EdgeInsets margins;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
};

enum class SelectionHandleKind { left, right, collapsed };

// The kit's selection handles: a teardrop 22 across whose point sits on the selection's end.
class VendrelTextSelectionControls {
 public:
  static constexpr double kHandleSize = 22;
  explicit VendrelTextSelectionControls(ui::Color handleColor) : handleColor(handleColor) {}
  bool operator==(const VendrelTextSelectionControls&) const = default;

  // A handle placed with its point at `point` (window coordinates), dragged with onDrag(point).
  ui::Child handle(SelectionHandleKind kind, ui::Offset point, std::function<void(ui::Offset)> onDrag,
                   std::function<void()> onDragEnd, std::function<void()> onTap) const;
  // The handle's box, rotated for its kind, relative to the point.
  static ui::Rect handleRect(SelectionHandleKind kind, ui::Offset point);
  static double rotationOf(SelectionHandleKind kind);
  // The teardrop in a box of the handle's size: the circle and the square of its top-left quarter.
  static ui::Path teardrop();

  ui::Color handleColor;
};

}  // namespace vendrel
