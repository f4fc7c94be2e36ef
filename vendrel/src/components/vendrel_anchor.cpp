#include "vendrel/src/components/vendrel_anchor.h"

#include <algorithm>

#include "engine/ui/element.h"
#include "engine/ui/focus.h"
#include "engine/ui/render_component.h"
#include "engine/ui/ui_root.h"

namespace vendrel {

ui::Element* renderBoxOf(ui::Element* e) {
  while (e && !dynamic_cast<ui::RenderElement*>(e)) {
    auto* ce = dynamic_cast<ui::ComponentElement*>(e);
    e = ce ? ce->child() : nullptr;
  }
  return e;
}

namespace {

bool inside(ui::Element* e, ui::Element* ancestor) {
  for (; e; e = e->parent()) {
    if (e == ancestor) return true;
  }
  return false;
}

bool pathHolds(const std::vector<ui::HitTestResult::Entry>& path, ui::Element* box) {
  if (!box) return false;
  return std::any_of(path.begin(), path.end(), [box](const auto& entry) { return entry.element == box; });
}

}  // namespace

ui::Element* KeyAnchor::element() const { return key_.currentElement(); }

std::optional<ui::Rect> KeyAnchor::rect() const {
  ui::Element* box = renderBoxOf(element());
  if (!box || !box->active() || !box->hasSize()) return std::nullopt;
  return box->globalRect();
}

bool KeyAnchor::focus() const {
  ui::Element* e = element();
  if (!e) return false;
  ui::FocusManager& manager = e->root().focus();
  for (ui::FocusNode* node : manager.traversalOrder(manager.rootScope())) {
    if (node->context() && inside(node->context(), e) && node->canRequestFocus) {
      node->requestFocus();
      return true;
    }
  }
  return false;
}

bool KeyAnchor::holds(const std::vector<ui::HitTestResult::Entry>& path) const {
  return pathHolds(path, renderBoxOf(element()));
}

bool KeyAnchor::equals(const VendrelAnchor& other) const {
  auto* o = dynamic_cast<const KeyAnchor*>(&other);
  return o && o->key_ == key_;
}

void VendrelLayerStack::add(const ui::GlobalKey& key) {
  if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) keys_.push_back(key);
}

void VendrelLayerStack::remove(const ui::GlobalKey& key) {
  keys_.erase(std::remove(keys_.begin(), keys_.end(), key), keys_.end());
}

bool VendrelLayerStack::pathHas(const std::vector<ui::HitTestResult::Entry>& path, const ui::GlobalKey& key) {
  return key.currentElement() && pathHolds(path, renderBoxOf(key.currentElement()));
}

bool VendrelLayerStack::holds(const std::vector<ui::HitTestResult::Entry>& path) const {
  for (const ui::GlobalKey& key : keys_) {
    if (!key.currentElement()) continue;
    if (pathHolds(path, renderBoxOf(key.currentElement()))) return true;
  }
  return false;
}

}  // namespace vendrel
