#include "engine/ui/semantics.h"

#include <algorithm>
#include <set>

#include "engine/ui/text_components.h"

namespace engine::ui {
namespace {

void mergeInto(SemanticsProperties& into, const SemanticsProperties& p) {
  if (into.role == SemanticsRole::none) into.role = p.role;
  auto join = [](std::string& a, const std::string& b) {
    if (b.empty()) return;
    a = a.empty() ? b : a + "\n" + b;
  };
  join(into.label, p.label);
  join(into.value, p.value);
  join(into.hint, p.hint);
  if (into.identifier.empty()) into.identifier = p.identifier;
  if (!into.enabled) into.enabled = p.enabled;
  if (!into.toggled) into.toggled = p.toggled;
  if (!into.selected) into.selected = p.selected;
  if (!into.checked) into.checked = p.checked;
  if (!into.expanded) into.expanded = p.expanded;
  if (into.controls.empty()) into.controls = p.controls;
  if (into.minValue.empty()) into.minValue = p.minValue;
  if (into.maxValue.empty()) into.maxValue = p.maxValue;
  into.focusable = into.focusable || p.focusable;
  into.focused = into.focused || p.focused;
  into.inMutuallyExclusiveGroup = into.inMutuallyExclusiveGroup || p.inMutuallyExclusiveGroup;
  into.liveRegion = std::max(into.liveRegion, p.liveRegion);
  if (!into.editing) into.editing = p.editing;
  if (!into.onTap) into.onTap = p.onTap;
  if (!into.onLongPress) into.onLongPress = p.onLongPress;
  if (!into.onIncrease) into.onIncrease = p.onIncrease;
  if (!into.onDecrease) into.onDecrease = p.onDecrease;
  if (!into.onDismiss) into.onDismiss = p.onDismiss;
}

}  // namespace

const SemanticsNode* SemanticsNode::find(const std::function<bool(const SemanticsNode&)>& test) const {
  if (test(*this)) return this;
  for (auto& c : children)
    if (auto* f = c.find(test)) return f;
  return nullptr;
}

void SemanticsOwner::update(Element& rootElement) {
  root_ = SemanticsNode{};
  root_.id = 0;
  root_.rect = rootElement.globalRect();
  std::map<const Element*, int> ids;
  auto idOf = [&](const Element* e) {
    auto it = ids_.find(e);
    int id = it != ids_.end() ? it->second : nextId_++;
    ids[e] = id;
    return id;
  };
  // The last modal layer painted hides everything painted before it: keep only its ancestors and what
  // comes after it in paint order.
  std::set<const Element*> blockerPath;
  const Element* blocker = nullptr;
  {
    std::vector<const Element*> path;
    std::function<void(Element&)> find = [&](Element& e) {
      const Component& c = e.component();
      if (auto* ex = dynamic_cast<const ExcludeSemantics*>(&c); ex && ex->excluding) return;
      path.push_back(&e);
      if (auto* b = dynamic_cast<const BlockSemantics*>(&c); b && b->blocking) {
        blockerPath = std::set<const Element*>(path.begin(), path.end());
        blocker = &e;
      }
      e.visitChildren([&](Element& child) {
        if (e.showsChild(child)) find(child);
      });
      path.pop_back();
    };
    find(rootElement);
  }
  bool blocked = !blockerPath.empty();
  // parent: where new nodes go; merged: the node everything folds into, inside MergeSemantics.
  std::function<void(Element&, SemanticsNode*, SemanticsNode*)> walk = [&](Element& e, SemanticsNode* parent,
                                                                           SemanticsNode* merged) {
    const Component& c = e.component();
    if (auto* ex = dynamic_cast<const ExcludeSemantics*>(&c); ex && ex->excluding) return;
    if (blocked) {
      if (!blockerPath.count(&e)) return;
      if (&e == blocker) blocked = false;
    }
    SemanticsNode* next = parent;
    if (dynamic_cast<const MergeSemantics*>(&c) && !merged) {
      SemanticsNode n;
      n.id = idOf(&e);
      n.rect = e.globalRect();
      parent->children.push_back(std::move(n));
      next = &parent->children.back();
      merged = next;
    } else if (auto* s = dynamic_cast<const Semantics*>(&c)) {
      if (merged) {
        mergeInto(merged->properties, s->properties);
      } else {
        SemanticsNode n;
        n.id = idOf(&e);
        n.rect = e.globalRect();
        n.properties = s->properties;
        parent->children.push_back(std::move(n));
        next = &parent->children.back();
      }
    } else if (auto* ed = dynamic_cast<const EditableSemantics*>(&c)) {
      SemanticsProperties field;
      field.role = SemanticsRole::textField;
      field.editing = ed->state;
      field.focusable = true;
      field.focused = ed->focused;
      if (!ed->state.obscured) field.value = ed->state.text;
      SemanticsNode* into = merged;
      if (!into && parent->id != 0 && parent->properties.role == SemanticsRole::textField &&
          !parent->properties.editing)
        into = parent;
      if (into) {
        // The field's own words (its label, a value it chose) stand; the editor adds what it holds.
        SemanticsProperties& p = into->properties;
        if (p.value.empty()) p.value = field.value;
        p.editing = field.editing;
        p.focusable = true;
        p.focused = p.focused || field.focused;
        if (p.role == SemanticsRole::none) p.role = SemanticsRole::textField;
      } else {
        SemanticsNode n;
        n.id = idOf(&e);
        n.rect = e.globalRect();
        n.properties = std::move(field);
        parent->children.push_back(std::move(n));
        next = &parent->children.back();
      }
    } else if (auto* t = dynamic_cast<const Text*>(&c)) {
      if (merged) {
        SemanticsProperties label;
        label.label = t->text;
        mergeInto(merged->properties, label);
      } else {
        SemanticsNode n;
        n.id = idOf(&e);
        n.rect = e.globalRect();
        n.properties.label = t->text;
        parent->children.push_back(std::move(n));
      }
    }
    e.visitChildren([&](Element& child) {
      if (e.showsChild(child)) walk(child, next, merged);
    });
  };
  walk(rootElement, &root_, nullptr);
  ids_ = std::move(ids);
}

const SemanticsNode* SemanticsOwner::findByLabel(const std::string& label) const {
  return root_.find([&](const SemanticsNode& n) { return n.properties.label == label; });
}

bool SemanticsOwner::perform(int id, SemanticsAction action) {
  const SemanticsNode* n = root_.find([&](const SemanticsNode& x) { return x.id == id; });
  if (!n) return false;
  const auto& p = n->properties;
  std::function<void()> fn;
  switch (action) {
    case SemanticsAction::tap:
      fn = p.onTap;
      break;
    case SemanticsAction::longPress:
      fn = p.onLongPress;
      break;
    case SemanticsAction::increase:
      fn = p.onIncrease;
      break;
    case SemanticsAction::decrease:
      fn = p.onDecrease;
      break;
    case SemanticsAction::dismiss:
      fn = p.onDismiss;
      break;
  }
  if (!fn) return false;
  fn();
  return true;
}

}  // namespace engine::ui
