#include "engine/ui/pointer_components.h"

#include <algorithm>

#include "engine/ui/hit_test.h"
#include "engine/ui/mouse_tracker.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

void Listener::handlePointer(RenderElement&, const PointerEvent& e) const {
  switch (e.type) {
    case PointerType::down: if (onDown) onDown(e); break;
    case PointerType::move: if (onMove) onMove(e); break;
    case PointerType::up: if (onUp) onUp(e); break;
    case PointerType::cancel: if (onCancel) onCancel(e); break;
    case PointerType::hover: if (onHover) onHover(e); break;
    default: break;
  }
}

namespace {

class GestureState : public State<GestureDetector> {
 public:
  Child build(BuildContext&) override {
    sync();
    auto l = std::make_shared<Listener>(component().child);
    l->behavior = component().behavior;
    l->onDown = [this](const PointerEvent& e) {
      for (GestureRecognizer* r : active_)
        if (r->accepts(e)) r->addPointer(e);
    };
    return l;
  }

 private:
  template <typename R>
  R* ensure(std::unique_ptr<R>& slot, bool wanted) {
    if (!wanted) {
      slot.reset();
      return nullptr;
    }
    if (!slot) slot = std::make_unique<R>(root());
    active_.push_back(slot.get());
    return slot.get();
  }

  // Recognisers live as long as their gesture has a callback; callbacks are refreshed on every build.
  void sync() {
    const GestureCallbacks& c = component().callbacks;
    active_.clear();
    if (auto* t = ensure(tap_, c.onTap || c.onTapDown || c.onTapUp || c.onTapCancel)) {
      t->onTapDown = c.onTapDown;
      t->onTapUp = c.onTapUp;
      t->onTap = c.onTap;
      t->onTapCancel = c.onTapCancel;
    }
    if (auto* d = ensure(doubleTap_, bool(c.onDoubleTap))) d->onDoubleTap = c.onDoubleTap;
    if (auto* l = ensure(longPress_, bool(c.onLongPress))) {
      l->onLongPress = c.onLongPress;
      l->onLongPressUp = c.onLongPressUp;
      l->byMouse = c.longPressByMouse;
    }
    if (auto* s = ensure(secondary_, c.onSecondaryTap || c.onSecondaryTapDown)) {
      s->buttons = kSecondaryButton;
      s->onTapDown = c.onSecondaryTapDown;
      s->onTap = c.onSecondaryTap;
    }
    if (auto* d = ensure(drag_, c.onDragStart || c.onDragUpdate || c.onDragEnd)) {
      d->axis = c.dragAxis;
      d->onStart = c.onDragStart;
      d->onUpdate = c.onDragUpdate;
      d->onEnd = c.onDragEnd;
      d->onCancel = c.onDragCancel;
    }
    if (auto* s = ensure(scale_, c.onScaleStart || c.onScaleUpdate || c.onScaleEnd)) {
      s->onStart = c.onScaleStart;
      s->onUpdate = c.onScaleUpdate;
      s->onEnd = c.onScaleEnd;
    }
  }

  std::unique_ptr<TapRecognizer> tap_, secondary_;
  std::unique_ptr<DoubleTapRecognizer> doubleTap_;
  std::unique_ptr<LongPressRecognizer> longPress_;
  std::unique_ptr<DragRecognizer> drag_;
  std::unique_ptr<ScaleRecognizer> scale_;
  std::vector<GestureRecognizer*> active_;
};

}  // namespace

std::unique_ptr<StateBase> GestureDetector::createState() const { return std::make_unique<GestureState>(); }

// ---- Mouse tracker

void MouseTracker::moved(const PointerEvent& e) {
  position_ = e.position;
  update(&e);
}

void MouseTracker::exited() {
  auto old = regions_;
  regions_.clear();
  position_.reset();
  PointerEvent e;
  e.type = PointerType::exit;
  for (Element* r : old) {
    auto& mr = static_cast<const MouseRegion&>(r->component());
    if (mr.onExit) mr.onExit(e);
  }
}

void MouseTracker::afterFrame() {
  if (position_) update(nullptr);
}

void MouseTracker::forget(Element* e) { regions_.erase(std::remove(regions_.begin(), regions_.end(), e), regions_.end()); }

void MouseTracker::update(const PointerEvent* hover) {
  HitTestResult hits;
  root_.hitTest(hits, *position_);
  std::vector<Element*> now;
  std::vector<Matrix> transforms;
  for (auto& entry : hits.path) {
    if (dynamic_cast<const MouseRegion*>(&entry.element->component())) {
      now.push_back(entry.element);
      transforms.push_back(entry.toLocal);
    }
  }
  PointerEvent e = hover ? *hover : PointerEvent{};
  e.type = PointerType::hover;
  e.position = *position_;
  auto old = regions_;
  regions_ = now;
  for (Element* r : old) {
    if (std::find(now.begin(), now.end(), r) != now.end()) continue;
    auto& mr = static_cast<const MouseRegion&>(r->component());
    PointerEvent x = e;
    x.type = PointerType::exit;
    if (mr.onExit) mr.onExit(x);
  }
  for (size_t i = now.size(); i-- > 0;) {
    auto& mr = static_cast<const MouseRegion&>(now[i]->component());
    PointerEvent local = e;
    local.localPosition = transforms[i].apply(e.position);
    bool entered = std::find(old.begin(), old.end(), now[i]) == old.end();
    if (entered && mr.onEnter) mr.onEnter(local);
    if (hover && mr.onHover) mr.onHover(local);
  }
  Cursor c = Cursor::basic;
  for (Element* r : now) {
    auto& mr = static_cast<const MouseRegion&>(r->component());
    if (mr.cursor) {
      c = *mr.cursor;
      break;
    }
  }
  if (c != cursor_) {
    cursor_ = c;
    root_.host().setCursor(c);
  }
}

}  // namespace engine::ui
