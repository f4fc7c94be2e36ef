#pragma once

#include <functional>
#include <memory>
#include <set>
#include <typeindex>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace engine::ui {

class Canvas;
class InheritedElement;
class HitTestResult;
struct PointerEvent;

// The live instance of a component at one place in the tree. Elements build, lay out, paint and hit-test;
// a plain component element just passes all of that to its one child.
class Element {
 public:
  explicit Element(Child component);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const Component& component() const { return *component_; }
  const Child& componentRef() const { return component_; }
  Element* parent() const { return parent_; }
  int depth() const { return depth_; }
  UiRoot& root() const { return *root_; }
  bool active() const { return active_; }

  // Reads the nearest T above and rebuilds this element when it notifies.
  template <typename T>
  const T* dependOn() {
    InheritedElement* e = findInherited(typeid(T));
    if (!e) return nullptr;
    addDependency(e);
    return static_cast<const T*>(inheritedComponent(e));
  }
  // Reads without depending.
  template <typename T>
  const T* read() const {
    InheritedElement* e = findInherited(typeid(T));
    return e ? static_cast<const T*>(inheritedComponent(e)) : nullptr;
  }
  template <typename S>
  S* findAncestorState() const;
  Element* findAncestor(const std::function<bool(Element&)>& test) const;

  virtual void visitChildren(const std::function<void(Element&)>& fn) = 0;
  virtual void markNeedsBuild();
  void markNeedsLayout();
  void markNeedsPaint();

  // Layout: the element's size and its offset inside its parent.
  Size layout(const Constraints& c);
  Size size() const { return size_; }
  Offset offset() const { return offset_; }
  void setOffset(Offset o) { offset_ = o; }
  bool hasSize() const { return laidOut_; }
  const Constraints& constraints() const { return constraints_; }
  virtual void paint(Canvas& canvas, Offset origin);
  virtual bool hitTest(HitTestResult& result, Offset local);
  virtual void handlePointer(const PointerEvent&) {}
  // Wheel and touchpad scrolls go to the deepest element that uses them.
  virtual bool handleScroll(const PointerEvent&) { return false; }
  virtual double firstBaseline() const;
  // The transform from a child's coordinates into this element's.
  virtual Matrix childTransform(const Element& child) const { return Matrix::translation(child.offset()); }
  Matrix globalTransform() const;
  Rect globalRect() const;
  // False for subtrees that are laid out but neither painted nor hit (offstage pages).
  virtual bool showsChild(const Element&) const { return true; }

  // Lifecycle, driven by the parent.
  virtual void mount(Element* parent, UiRoot* root);
  virtual void update(Child component);
  virtual void unmount();
  virtual void deactivate();
  void activate(Element* parent);
  virtual void rebuild() {}
  virtual std::unique_ptr<Element> takeChild(Element* child) = 0;

 protected:
  virtual Size performLayout(const Constraints& c) = 0;
  std::unique_ptr<Element> updateChild(std::unique_ptr<Element> child, const Child& component);
  std::unique_ptr<Element> inflate(const Child& component);
  void addDependency(InheritedElement* e);
  InheritedElement* findInherited(const std::type_info& type) const;
  static const Component* inheritedComponent(InheritedElement* e);

  Child component_;
  Element* parent_ = nullptr;
  UiRoot* root_ = nullptr;
  int depth_ = 0;
  bool active_ = false;
  bool dirty_ = false;
  bool needsLayout_ = true;
  bool laidOut_ = false;
  bool inLayout_ = false;
  Size size_;
  Offset offset_;
  Constraints constraints_;
  std::set<InheritedElement*> dependencies_;

  friend class UiRoot;
  friend class InheritedElement;
  friend class StateBase;
};

// One child produced by build(); layout, paint and hits pass through.
class ComponentElement : public Element {
 public:
  using Element::Element;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    if (child_) fn(*child_);
  }
  void mount(Element* parent, UiRoot* root) override;
  void update(Child component) override;
  void unmount() override;
  void rebuild() override;
  std::unique_ptr<Element> takeChild(Element* child) override;
  Element* child() const { return child_.get(); }

 protected:
  virtual Child build() = 0;
  Size performLayout(const Constraints& c) override;
  std::unique_ptr<Element> child_;
};

class StatelessElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;

 protected:
  Child build() override;
};

class StatefulElement : public ComponentElement {
 public:
  explicit StatefulElement(Child component);
  StateBase& state() const { return *state_; }
  void mount(Element* parent, UiRoot* root) override;
  void update(Child component) override;
  void unmount() override;
  void rebuild() override;
  void deactivate() override;
  bool dependenciesChanged = false;

 protected:
  Child build() override;
  std::unique_ptr<StateBase> state_;
};

class InheritedElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(Child component) override;
  void unmount() override;
  std::set<Element*> dependents;

 protected:
  Child build() override;
};

template <typename S>
S* Element::findAncestorState() const {
  for (Element* e = parent_; e; e = e->parent_) {
    if (auto* se = dynamic_cast<StatefulElement*>(e)) {
      if (auto* s = dynamic_cast<S*>(&se->state())) return s;
    }
  }
  return nullptr;
}

}  // namespace engine::ui
