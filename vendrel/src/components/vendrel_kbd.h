#pragma once

#include "engine/ui/component.h"
#include "engine/ui/render_component.h"

namespace vendrel {

namespace ui = engine::ui;

// A key cap around a short label (a shortcut): sunken, hairline-edged with a thicker bottom, in the
// monospace face at 0.8 of the surrounding text, its height independent of the font's line metrics.
class VendrelKbd : public ui::StatelessComponent {
 public:
  explicit VendrelKbd(ui::Child child) : child(std::move(child)) {}
  ui::Child build(ui::BuildContext& context) const override;
  ui::Child child;
};

// Exactly `height` tall whatever its child: the child is centred on it and may overflow it equally
// above and below.
class LineBox : public ui::RenderComponent {
 public:
  LineBox(double height, ui::Child child)
      : RenderComponent(child ? ui::Children{std::move(child)} : ui::Children{}), height(height) {}
  double height;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
  bool hitsOnlyInside() const override { return false; }
};

}  // namespace vendrel
