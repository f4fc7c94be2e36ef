#pragma once

#include <atk/atk.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/ui/semantics.h"

namespace engine::ui {

// Mirrors the semantics tree as ATK objects, so screen readers see roles, labels, values, states and
// actions, and read labels as text. Objects keep their identity across updates while their node does.
// ATK here has no announcement signal, so live regions speak the way screen readers already listen for:
// the region and everything in it carry "container-live" (the region also "live") with its politeness;
// a region that appears is added to its parent (children-changed) and shows (state-change showing);
// text that changes in it is removed and inserted (text-remove, text-insert); nodes added inside it are
// added to their parent. Where the running ATK has the "notification" signal (2.50 on), the region's
// words are also handed over through it with their politeness.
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
  struct Pass;
  // region: the live region the node is in, or null.
  AtkObject* sync(const SemanticsNode& node, AtkObject* parent, AtkObject* region, Pass& pass);
  std::function<bool(int, SemanticsAction)> perform_;
  std::function<Offset()> origin_;
  AtkObject* root_ = nullptr;
  std::map<int, AtkObject*> objects_;
};

}  // namespace engine::ui
