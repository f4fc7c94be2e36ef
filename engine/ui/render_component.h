#pragma once

#include <memory>
#include <vector>

#include "engine/ui/element.h"

namespace engine::ui {

class RenderElement;

// Per-element scratch that a render component keeps between frames (a laid-out paragraph, say).
struct RenderData {
  virtual ~RenderData() = default;
};

enum class HitBehavior { deferToChild, opaque, translucent };

// A component that lays out and paints itself. The component is immutable configuration; the element it
// is given holds sizes, child offsets and data.
class RenderComponent : public Component {
 public:
  RenderComponent() = default;
  explicit RenderComponent(Children children) : children(std::move(children)) {}
  std::unique_ptr<Element> createElement() const override;

  // Lays out the children and returns this box's size. The default sizes to the first child, or to the
  // smallest size allowed when there is none.
  virtual Size layout(RenderElement& self, const Constraints& c) const;
  virtual void paint(RenderElement& self, Canvas& canvas, Offset origin) const;
  virtual bool hitTestSelf(const RenderElement&, Offset) const { return false; }
  virtual HitBehavior hitBehavior() const { return HitBehavior::deferToChild; }
  // False lets hits land outside the box's own size (overlay stacks do that for nothing; a box is hit only
  // inside its size by default).
  virtual bool hitsOnlyInside() const { return true; }
  // Shapes other than the box (rounded or path clips) refuse hits outside the shape.
  virtual bool hitShapeContains(const RenderElement&, Offset) const { return true; }
  virtual void handlePointer(RenderElement&, const PointerEvent&) const {}
  virtual bool handleScroll(RenderElement&, const PointerEvent&) const { return false; }
  virtual Matrix childTransform(const RenderElement&, const Element& child) const {
    return Matrix::translation(child.offset());
  }
  virtual double baseline(const RenderElement& self) const;
  virtual bool showsChild(const RenderElement&, const Element&) const { return true; }
  virtual std::unique_ptr<RenderData> createData() const { return nullptr; }
  // Hooks for components that register with the root (mouse regions, semantics, drop targets).
  virtual void attach(RenderElement&) const {}
  virtual void detach(RenderElement&) const {}

  Children children;
};

class RenderElement : public Element {
 public:
  using Element::Element;
  const RenderComponent& renderComponent() const { return static_cast<const RenderComponent&>(*component_); }
  void visitChildren(const std::function<void(Element&)>& fn) override;
  void mount(Element* parent, UiRoot* root) override;
  void update(Child component) override;
  void unmount() override;
  std::unique_ptr<Element> takeChild(Element* child) override;
  void paint(Canvas& canvas, Offset origin) override;
  bool hitTest(HitTestResult& result, Offset local) override;
  void handlePointer(const PointerEvent& e) override;
  bool handleScroll(const PointerEvent& e) override { return renderComponent().handleScroll(*this, e); }
  Matrix childTransform(const Element& child) const override;
  double firstBaseline() const override;
  bool showsChild(const Element& child) const override { return renderComponent().showsChild(*this, child); }

  size_t childCount() const { return children_.size(); }
  Element& child(size_t i) const { return *children_[i]; }
  void paintChild(size_t i, Canvas& canvas, Offset origin);
  void paintChildren(Canvas& canvas, Offset origin);
  template <typename D>
  D& data() {
    if (!data_) data_ = renderComponent().createData();
    return static_cast<D&>(*data_);
  }

 protected:
  Size performLayout(const Constraints& c) override;
  void updateChildren(const Children& components);
  bool hitTestChildren(HitTestResult& result, Offset local);
  std::vector<std::unique_ptr<Element>> children_;
  std::unique_ptr<RenderData> data_;
  friend class RenderComponent;
};

}  // namespace engine::ui
