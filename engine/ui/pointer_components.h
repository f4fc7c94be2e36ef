#pragma once

#include <functional>
#include <optional>

#include "engine/ui/host.h"
#include "engine/ui/recognizers.h"
#include "engine/ui/render_component.h"

namespace engine::ui {

// Raw pointer events inside its box. Scroll handlers return true when they used the scroll.
class Listener : public RenderComponent {
 public:
  explicit Listener(Child child) : RenderComponent({std::move(child)}) {}
  std::function<void(const PointerEvent&)> onDown, onMove, onUp, onCancel, onHover;
  std::function<bool(const PointerEvent&)> onScroll;
  HitBehavior behavior = HitBehavior::deferToChild;
  HitBehavior hitBehavior() const override { return behavior; }
  void handlePointer(RenderElement& self, const PointerEvent& e) const override;
  bool handleScroll(RenderElement&, const PointerEvent& e) const override { return onScroll && onScroll(e); }
};

// Lets no pointer reach its subtree while ignoring (nor hit anything behind it through its box).
class IgnorePointer : public RenderComponent {
 public:
  IgnorePointer(bool ignoring, Child child) : RenderComponent({std::move(child)}), ignoring(ignoring) {}
  bool ignoring;
  bool hitShapeContains(const RenderElement&, Offset) const override { return !ignoring; }
};

// A hover region: enter, exit and hover callbacks and the cursor shown above it.
class MouseRegion : public RenderComponent {
 public:
  explicit MouseRegion(Child child) : RenderComponent({std::move(child)}) {}
  std::function<void(const PointerEvent&)> onEnter, onExit, onHover;
  std::optional<Cursor> cursor;
  bool opaque = true;
  HitBehavior hitBehavior() const override { return opaque ? HitBehavior::opaque : HitBehavior::translucent; }
};

struct GestureCallbacks {
  std::function<void(const TapDetails&)> onTapDown, onTapUp;
  std::function<void()> onTap, onTapCancel;
  std::function<void()> onDoubleTap;
  std::function<void(const TapDetails&)> onLongPress;
  std::function<void()> onLongPressUp;
  bool longPressByMouse = true;
  std::function<void(const TapDetails&)> onSecondaryTapDown;
  std::function<void()> onSecondaryTap;
  DragAxis dragAxis = DragAxis::free;
  std::function<void(const TapDetails&)> onDragStart;
  std::function<void(const DragUpdate&)> onDragUpdate;
  std::function<void(Offset)> onDragEnd;
  std::function<void()> onDragCancel;
  std::function<void(Offset)> onScaleStart;
  std::function<void(const ScaleUpdate&)> onScaleUpdate;
  std::function<void()> onScaleEnd;
};

// Recognises the gestures it has callbacks for; they compete with each other and with detectors above
// and below it.
class GestureDetector : public StatefulComponent {
 public:
  GestureDetector(GestureCallbacks callbacks, Child child, HitBehavior behavior = HitBehavior::deferToChild)
      : callbacks(std::move(callbacks)), child(std::move(child)), behavior(behavior) {}
  std::unique_ptr<StateBase> createState() const override;
  GestureCallbacks callbacks;
  Child child;
  HitBehavior behavior;
};

}  // namespace engine::ui
