#include "engine/ui/render_component.h"

#include <map>

#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

std::unique_ptr<Element> RenderComponent::createElement() const { return std::make_unique<RenderElement>(self()); }

Size RenderComponent::layout(RenderElement& self, const Constraints& c) const {
  if (self.childCount() == 0) return c.smallest();
  Size s;
  for (size_t i = 0; i < self.childCount(); ++i) {
    Size cs = self.child(i).layout(c);
    self.child(i).setOffset({0, 0});
    if (i == 0) s = cs;
  }
  return s;
}

void RenderComponent::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  self.paintChildren(canvas, origin);
}

double RenderComponent::baseline(const RenderElement& self) const { return self.Element::firstBaseline(); }

void RenderElement::visitChildren(const std::function<void(Element&)>& fn) {
  for (auto& c : children_) fn(*c);
}

void RenderElement::mount(Element* parent, UiRoot* root) {
  Element::mount(parent, root);
  updateChildren(renderComponent().children);
  renderComponent().attach(*this);
}

void RenderElement::update(Child component) {
  Child old = component_;
  renderComponent().detach(*this);
  Element::update(std::move(component));
  updateChildren(renderComponent().children);
  renderComponent().attach(*this);
}

void RenderElement::unmount() {
  renderComponent().detach(*this);
  for (auto& c : children_) c->unmount();
  children_.clear();
  Element::unmount();
}

std::unique_ptr<Element> RenderElement::takeChild(Element* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      auto owned = std::move(*it);
      children_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void RenderElement::updateChildren(const Children& components) {
  // Keyed children are matched by key wherever they were; the others by order among the unkeyed.
  std::map<std::string, std::unique_ptr<Element>> keyed;
  std::vector<std::unique_ptr<Element>> unkeyed;
  for (auto& c : children_) {
    const Key& k = c->component().key;
    if (!k.empty() && !k.isGlobal())
      keyed[k.local()] = std::move(c);
    else
      unkeyed.push_back(std::move(c));
  }
  children_.clear();
  size_t nextUnkeyed = 0;
  std::vector<std::unique_ptr<Element>> result;
  for (const Child& comp : components) {
    if (!comp) continue;
    std::unique_ptr<Element> old;
    if (!comp->key.empty() && !comp->key.isGlobal()) {
      auto it = keyed.find(comp->key.local());
      if (it != keyed.end()) {
        old = std::move(it->second);
        keyed.erase(it);
      }
    } else if (nextUnkeyed < unkeyed.size()) {
      old = std::move(unkeyed[nextUnkeyed++]);
    }
    result.push_back(updateChild(std::move(old), comp));
  }
  for (auto& [k, e] : keyed) updateChild(std::move(e), nullptr);
  for (; nextUnkeyed < unkeyed.size(); ++nextUnkeyed)
    if (unkeyed[nextUnkeyed]) updateChild(std::move(unkeyed[nextUnkeyed]), nullptr);
  children_ = std::move(result);
}

Size RenderElement::performLayout(const Constraints& c) { return renderComponent().layout(*this, c); }

void RenderElement::paint(Canvas& canvas, Offset origin) { renderComponent().paint(*this, canvas, origin); }

void RenderElement::paintChild(size_t i, Canvas& canvas, Offset origin) {
  Element& c = *children_[i];
  if (showsChild(c)) c.paint(canvas, origin + c.offset());
}

void RenderElement::paintChildren(Canvas& canvas, Offset origin) {
  for (size_t i = 0; i < children_.size(); ++i) paintChild(i, canvas, origin);
}

bool RenderElement::hitTestChildren(HitTestResult& result, Offset local) {
  for (size_t i = children_.size(); i-- > 0;) {
    Element& c = *children_[i];
    if (!showsChild(c)) continue;
    Matrix inv;
    if (!childTransform(c).invert(inv)) continue;
    result.push(inv);
    bool hit = c.hitTest(result, inv.apply(local));
    result.pop();
    if (hit) return true;
  }
  return false;
}

bool RenderElement::hitTest(HitTestResult& result, Offset local) {
  const RenderComponent& rc = renderComponent();
  if (rc.hitsOnlyInside() && !Rect{0, 0, size_.width, size_.height}.contains(local)) return false;
  if (!rc.hitShapeContains(*this, local)) return false;
  bool hit = hitTestChildren(result, local) || rc.hitTestSelf(*this, local);
  switch (rc.hitBehavior()) {
    case HitBehavior::deferToChild:
      if (hit) result.add(this);
      return hit;
    case HitBehavior::opaque:
      result.add(this);
      return true;
    case HitBehavior::translucent:
      result.add(this);
      return hit;
  }
  return hit;
}

void RenderElement::handlePointer(const PointerEvent& e) { renderComponent().handlePointer(*this, e); }

Matrix RenderElement::childTransform(const Element& child) const { return renderComponent().childTransform(*this, child); }

double RenderElement::firstBaseline() const { return renderComponent().baseline(*this); }

}  // namespace engine::ui
