#pragma once

#include <atk/atk.h>

#include <functional>
#include <map>

#include "engine/ui/semantics.h"

namespace engine::ui {

// Mirrors the semantics tree as ATK objects, so screen readers see roles, labels, values, states and
// actions. Objects keep their identity across updates while their node does.
class AtkBridge {
 public:
  // perform runs a node's action; origin gives the window's position on screen for extents.
  AtkBridge(std::function<bool(int id, SemanticsAction)> perform, std::function<Offset()> origin = {});
  ~AtkBridge();
  AtkBridge(const AtkBridge&) = delete;
  AtkBridge& operator=(const AtkBridge&) = delete;

  void update(const SemanticsNode& root);
  // The object that stands for the whole tree; the window's accessible adopts it as its child.
  AtkObject* root() const { return root_; }
  void setParent(AtkObject* parent);

  // Used by the ATK objects.
  bool perform(int id, SemanticsAction a) { return perform_(id, a); }
  Offset origin() const { return origin_ ? origin_() : Offset{}; }

 private:
  AtkObject* sync(const SemanticsNode& node, AtkObject* parent, std::map<int, AtkObject*>& seen);
  std::function<bool(int, SemanticsAction)> perform_;
  std::function<Offset()> origin_;
  AtkObject* root_ = nullptr;
  std::map<int, AtkObject*> objects_;
};

}  // namespace engine::ui
