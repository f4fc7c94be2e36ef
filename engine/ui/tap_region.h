#pragma once

#include <functional>
#include <string>

#include "engine/ui/render_component.h"

namespace engine::ui {

// Tells a press outside its box from one inside. Regions that share a group count as one: a press on
// any member is inside all of them, so a floating toolbar can belong with the field it serves. The
// region takes no hit itself; it only notes that a press landed within its bounds and on its subtree's
// side of whatever covers it.
class TapRegion : public RenderComponent {
 public:
  // The group of text fields, their selection toolbars and panels that work with a field.
  static constexpr const char* kEditableText = "editable-text";

  explicit TapRegion(Child child) : RenderComponent({std::move(child)}) {}
  // Empty: the region stands alone.
  std::string group;
  bool enabled = true;
  std::function<void(const PointerEvent&)> onTapOutside, onTapInside;

  HitBehavior hitBehavior() const override { return HitBehavior::translucent; }
  void attach(RenderElement& self) const override;
  void detach(RenderElement& self) const override;
};

}  // namespace engine::ui
