#include "engine/ui/element.h"

#include <algorithm>

#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

StateBase* GlobalKey::currentStateBase() const {
  auto* e = dynamic_cast<StatefulElement*>(global_->element);
  return e ? &e->state() : nullptr;
}

bool canUpdate(const Component& a, const Component& b) { return typeid(a) == typeid(b) && a.key == b.key; }

std::unique_ptr<Element> StatelessComponent::createElement() const {
  return std::make_unique<StatelessElement>(self());
}
std::unique_ptr<Element> StatefulComponent::createElement() const {
  return std::make_unique<StatefulElement>(self());
}
std::unique_ptr<Element> InheritedComponent::createElement() const {
  return std::make_unique<InheritedElement>(self());
}

BuildContext& StateBase::context() const { return *element_; }
UiRoot& StateBase::root() const { return element_->root(); }

void StateBase::setState(const std::function<void()>& fn) {
  if (!element_) return;
  UiRoot& r = element_->root();
  if (r.phase() == FramePhase::layout || r.phase() == FramePhase::paint) {
    // Changing state mid-layout or mid-paint would leave the frame half old, half new: wait for its end.
    std::weak_ptr<int> alive = life_;
    r.addPostFrameCallback([this, alive, fn] {
      if (!alive.expired()) setState(fn);
    });
    return;
  }
  if (fn) fn();
  element_->markNeedsBuild();
}

// ---- Element

Element::Element(Child component) : component_(std::move(component)) {}
Element::~Element() = default;

void Element::mount(Element* parent, UiRoot* root) {
  parent_ = parent;
  root_ = root;
  depth_ = parent ? parent->depth_ + 1 : 0;
  active_ = true;
  if (component_->key.isGlobal()) component_->key.global_->element = this;
}

void Element::update(Child component) {
  component_ = std::move(component);
  markNeedsLayout();
}

void Element::unmount() {
  if (component_->key.isGlobal() && component_->key.global_->element == this) component_->key.global_->element = nullptr;
  for (auto* d : dependencies_) d->dependents.erase(this);
  dependencies_.clear();
  root_->forgetElement(this);
  active_ = false;
}

void Element::deactivate() {
  for (auto* d : dependencies_) d->dependents.erase(this);
  dependencies_.clear();
  active_ = false;
  root_->forgetElement(this);
  visitChildren([](Element& c) { c.deactivate(); });
}

void Element::activate(Element* parent) {
  parent_ = parent;
  std::function<void(Element&, int)> walk = [&](Element& e, int depth) {
    e.depth_ = depth;
    e.active_ = true;
    // What it inherited may differ at its new place.
    if (dynamic_cast<ComponentElement*>(&e)) e.markNeedsBuild();
    e.needsLayout_ = true;
    if (auto* se = dynamic_cast<StatefulElement*>(&e)) se->state().activate();
    e.visitChildren([&](Element& c) { walk(c, depth + 1); });
  };
  walk(*this, parent ? parent->depth_ + 1 : 0);
}

void Element::markNeedsBuild() {
  if (!active_ || dirty_) return;
  dirty_ = true;
  root_->markDirty(this);
}

void Element::markNeedsLayout() {
  // Children built while their parent lays out (lazy lists) stop at that parent: it is laying them out.
  for (Element* e = this; e; e = e->parent_) {
    if (e->inLayout_) return;
    e->needsLayout_ = true;
  }
  if (root_) root_->scheduleFrame();
}

void Element::markNeedsPaint() {
  if (root_) root_->scheduleFrame();
}

Size Element::layout(const Constraints& c) {
  if (!needsLayout_ && laidOut_ && c == constraints_) return size_;
  constraints_ = c;
  inLayout_ = true;
  size_ = performLayout(c);
  inLayout_ = false;
  laidOut_ = true;
  needsLayout_ = false;
  return size_;
}

void Element::paint(Canvas& canvas, Offset origin) {
  visitChildren([&](Element& c) {
    if (showsChild(c)) c.paint(canvas, origin + c.offset());
  });
}

bool Element::hitTest(HitTestResult& result, Offset local) {
  bool hit = false;
  visitChildren([&](Element& c) {
    if (hit || !showsChild(c)) return;
    Matrix inv;
    if (!childTransform(c).invert(inv)) return;
    result.push(inv);
    hit = c.hitTest(result, inv.apply(local));
    result.pop();
  });
  return hit;
}

double Element::firstBaseline() const {
  double b = -1;
  const_cast<Element*>(this)->visitChildren([&](Element& c) {
    if (b < 0) {
      double cb = c.firstBaseline();
      if (cb >= 0) b = cb + c.offset().y;
    }
  });
  return b;
}

Matrix Element::globalTransform() const {
  // Child to window: compose each parent's child transform on the way up.
  Matrix m;
  for (const Element* e = this; e->parent_; e = e->parent_) m = m.then(e->parent_->childTransform(*e));
  return m;
}

Rect Element::globalRect() const {
  Matrix m = globalTransform();
  Offset a = m.apply({0, 0}), b = m.apply({size_.width, size_.height});
  return Rect::fromLTRB(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Element* Element::findAncestor(const std::function<bool(Element&)>& test) const {
  for (Element* e = parent_; e; e = e->parent_)
    if (test(*e)) return e;
  return nullptr;
}

std::unique_ptr<Element> Element::updateChild(std::unique_ptr<Element> child, const Child& component) {
  if (!component) {
    if (child) {
      child->deactivate();
      root_->deactivated(std::move(child));
    }
    return nullptr;
  }
  if (child) {
    if (child->component_ == component) return child;
    if (canUpdate(*child->component_, *component)) {
      child->update(component);
      return child;
    }
    child->deactivate();
    root_->deactivated(std::move(child));
  }
  return inflate(component);
}

std::unique_ptr<Element> Element::inflate(const Child& component) {
  if (component->key.isGlobal()) {
    Element* existing = component->key.global_->element;
    if (existing && canUpdate(*existing->component_, *component)) {
      // Either still in its old place (whose parent has not rebuilt yet) or put aside this frame.
      if (existing->active_) existing->deactivate();
      std::unique_ptr<Element> owned = root_->reclaim(existing);
      if (owned) {
        owned->activate(this);
        owned->update(component);
        return owned;
      }
    }
  }
  auto e = component->createElement();
  e->mount(this, root_);
  return e;
}

void Element::addDependency(InheritedElement* e) {
  dependencies_.insert(e);
  e->dependents.insert(this);
}

InheritedElement* Element::findInherited(const std::type_info& type) const {
  for (Element* e = parent_; e; e = e->parent_) {
    auto* ie = dynamic_cast<InheritedElement*>(e);
    if (!ie) continue;
    const auto& component = ie->component();
    if (typeid(component) == type) return ie;
  }
  return nullptr;
}

const Component* Element::inheritedComponent(InheritedElement* e) { return &e->component(); }

// ---- Component elements

void ComponentElement::mount(Element* parent, UiRoot* root) {
  Element::mount(parent, root);
  rebuild();
}

void ComponentElement::update(Child component) {
  Element::update(std::move(component));
  rebuild();
}

void ComponentElement::rebuild() {
  if (!active_) return;
  dirty_ = false;
  root_->countBuild();
  Child built = build();
  child_ = updateChild(std::move(child_), built);
  markNeedsLayout();
}

void ComponentElement::unmount() {
  if (child_) child_->unmount();
  child_.reset();
  Element::unmount();
}

std::unique_ptr<Element> ComponentElement::takeChild(Element* child) {
  if (child_.get() != child) return nullptr;
  return std::move(child_);
}

Size ComponentElement::performLayout(const Constraints& c) {
  if (!child_) return c.smallest();
  child_->setOffset({0, 0});
  return child_->layout(c);
}

Child StatelessElement::build() { return static_cast<const StatelessComponent&>(*component_).build(*this); }

StatefulElement::StatefulElement(Child component) : ComponentElement(std::move(component)) {
  state_ = static_cast<const StatefulComponent&>(*component_).createState();
  state_->element_ = this;
  state_->component_ = component_.get();
}

void StatefulElement::mount(Element* parent, UiRoot* root) {
  Element::mount(parent, root);
  state_->initState();
  state_->didChangeDependencies();
  rebuild();
}

void StatefulElement::update(Child component) {
  Child old = component_;
  component_ = std::move(component);
  state_->component_ = component_.get();
  state_->didUpdateComponentBase(*old);
  markNeedsLayout();
  rebuild();
}

void StatefulElement::rebuild() {
  if (dependenciesChanged) {
    dependenciesChanged = false;
    state_->didChangeDependencies();
  }
  ComponentElement::rebuild();
}

void StatefulElement::unmount() {
  ComponentElement::unmount();
  state_->dispose();
  state_->element_ = nullptr;
  state_->life_.reset();
}

void StatefulElement::deactivate() {
  state_->deactivate();
  Element::deactivate();
}

Child StatefulElement::build() { return state_->build(*this); }

void InheritedElement::update(Child component) {
  Child old = component_;
  ComponentElement::update(std::move(component));
  if (static_cast<const InheritedComponent&>(*component_).updateShouldNotify(static_cast<const InheritedComponent&>(*old))) {
    for (Element* d : dependents) {
      if (auto* se = dynamic_cast<StatefulElement*>(d)) se->dependenciesChanged = true;
      d->markNeedsBuild();
    }
  }
}

void InheritedElement::unmount() {
  for (Element* d : dependents) d->dependencies_.erase(this);
  dependents.clear();
  ComponentElement::unmount();
}

Child InheritedElement::build() { return static_cast<const InheritedComponent&>(*component_).child; }

}  // namespace engine::ui
