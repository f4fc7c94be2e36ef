#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/ui/pointer_components.h"

namespace engine::ui {

void ScrollController::jumpTo(double offset) {
  double v = std::clamp(offset, 0.0, std::max(0.0, max_));
  if (v == offset_) return;
  offset_ = v;
  notify();
}

int ScrollController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}

void ScrollController::removeListener(int id) {
  listeners_.erase(id);
}

void ScrollController::setExtents(double max, double viewport) {
  max_ = std::max(0.0, max);
  viewport_ = viewport;
  offset_ = std::clamp(offset_, 0.0, max_);
}

void ScrollController::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy)
    fn();
}

namespace {

class Viewport : public RenderComponent {
 public:
  Viewport(Child child, ScrollController* controller, Axis axis, bool shrinkWrap)
      : RenderComponent({std::move(child)}), controller(controller), axis(axis), shrinkWrap(shrinkWrap) {}
  ScrollController* controller;
  Axis axis;
  bool shrinkWrap;
  HitBehavior hitBehavior() const override { return HitBehavior::opaque; }
  Size layout(RenderElement& self, const Constraints& c) const override {
    if (shrinkWrap) return layoutShrunk(self, c);
    Size vp = c.biggest();
    if (vp.width == kInfinity) vp.width = 0;
    if (vp.height == kInfinity) vp.height = 0;
    bool v = axis == Axis::vertical;
    Size cs = self.child(0).layout(v ? Constraints{vp.width, vp.width, 0, kInfinity}
                                     : Constraints{0, kInfinity, vp.height, vp.height});
    controller->setExtents(v ? cs.height - vp.height : cs.width - vp.width, v ? vp.height : vp.width);
    self.child(0).setOffset({0, 0});
    return vp;
  }
  Size layoutShrunk(RenderElement& self, const Constraints& c) const {
    bool v = axis == Axis::vertical;
    Size cs = self.child(0).layout(v ? Constraints{c.minWidth, c.maxWidth, 0, kInfinity}
                                     : Constraints{0, kInfinity, c.minHeight, c.maxHeight});
    Size vp{std::clamp(cs.width, c.minWidth, c.maxWidth), std::clamp(cs.height, c.minHeight, c.maxHeight)};
    controller->setExtents(v ? cs.height - vp.height : cs.width - vp.width, v ? vp.height : vp.width);
    self.child(0).setOffset({0, 0});
    return vp;
  }
  Matrix childTransform(const RenderElement&, const Element& child) const override {
    double o = controller->offset();
    return Matrix::translation(child.offset() - (axis == Axis::vertical ? Offset{0, o} : Offset{o, 0}));
  }
  void paint(RenderElement& self, Canvas& canvas, Offset origin) const override {
    canvas.save();
    canvas.clipRect(Rect::fromOffsetSize(origin, self.size()));
    Offset shift = childTransform(self, self.child(0)).apply({0, 0});
    self.child(0).paint(canvas, origin + shift);
    canvas.restore();
  }
};

class ScrollViewState : public State<ScrollView> {
 public:
  void initState() override { listen(); }
  void didUpdateComponent(const ScrollView& old) override {
    if (old.controller != component().controller) {
      ctl(old)->removeListener(listener_);
      listen();
    }
  }
  void dispose() override { ctl(component())->removeListener(listener_); }
  Child build(BuildContext&) override {
    ScrollController* c = ctl(component());
    bool vertical = component().axis == Axis::vertical;
    GestureCallbacks g;
    g.dragAxis = vertical ? DragAxis::vertical : DragAxis::horizontal;
    g.onDragUpdate = [c, vertical](const DragUpdate& u) { c->scrollBy(vertical ? -u.delta.y : -u.delta.x); };
    auto l = std::make_shared<Listener>(std::make_shared<GestureDetector>(
        g, std::make_shared<Viewport>(component().child, c, component().axis, component().shrinkWrap)));
    l->onScroll = [c, vertical](const PointerEvent& e) {
      double before = c->offset();
      c->scrollBy(vertical ? e.scrollDelta.y : e.scrollDelta.x);
      return c->offset() != before;
    };
    return l;
  }

 private:
  ScrollController* ctl(const ScrollView& v) { return v.controller ? v.controller : &own_; }
  void listen() {
    listener_ = ctl(component())->addListener([this] { setState(); });
  }
  ScrollController own_;
  int listener_ = 0;
};

}  // namespace

std::unique_ptr<StateBase> ScrollView::createState() const {
  return std::make_unique<ScrollViewState>();
}

}  // namespace engine::ui
