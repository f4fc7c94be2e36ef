#include "engine/ui/drop_region.h"

#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

Element* DropTargets::find(Offset position, Offset& local) {
  HitTestResult hits;
  root_.hitTest(hits, position);
  for (auto& h : hits.path) {
    if (dynamic_cast<const DropRegion*>(&h.element->component())) {
      local = h.toLocal.apply(position);
      return h.element;
    }
  }
  return nullptr;
}

void DropTargets::over(Offset position) {
  Offset local;
  Element* e = find(position, local);
  if (e == current_) return;
  leave();
  current_ = e;
  if (e) {
    auto& d = static_cast<const DropRegion&>(e->component());
    if (d.onEnter) d.onEnter(local);
  }
}

void DropTargets::leave() {
  if (!current_) return;
  auto& d = static_cast<const DropRegion&>(current_->component());
  current_ = nullptr;
  if (d.onLeave) d.onLeave();
}

bool DropTargets::drop(Offset position, const std::vector<std::string>& paths) {
  Offset local;
  Element* e = find(position, local);
  leave();
  if (!e) return false;
  auto& d = static_cast<const DropRegion&>(e->component());
  if (d.onDrop) d.onDrop(paths, local);
  return d.onDrop != nullptr;
}

}  // namespace engine::ui
