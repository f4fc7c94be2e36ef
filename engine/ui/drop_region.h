#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/render_component.h"

namespace engine::ui {

class UiRoot;

// Takes files dropped on it from the desktop.
class DropRegion : public RenderComponent {
 public:
  explicit DropRegion(Child child) : RenderComponent({std::move(child)}) {}
  std::function<void(Offset local)> onEnter;
  std::function<void()> onLeave;
  std::function<void(const std::vector<std::string>& paths, Offset local)> onDrop;
  HitBehavior hitBehavior() const override { return HitBehavior::opaque; }
};

// Tracks which drop region a drag from the desktop is over.
class DropTargets {
 public:
  explicit DropTargets(UiRoot& root) : root_(root) {}
  void over(Offset position);
  void leave();
  bool drop(Offset position, const std::vector<std::string>& paths);
  void forget(Element* e) {
    if (current_ == e) current_ = nullptr;
  }

 private:
  Element* find(Offset position, Offset& local);
  UiRoot& root_;
  Element* current_ = nullptr;
};

}  // namespace engine::ui
