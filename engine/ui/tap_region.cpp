#include "engine/ui/tap_region.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/ui/gesture_arena.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {
namespace {

struct Regions {
  int route = 0;
  std::vector<RenderElement*> members;
};

// Per window: the regions mounted in it, and the one pointer route that judges their presses.
std::map<UiRoot*, Regions>& registry() {
  static std::map<UiRoot*, Regions> r;
  return r;
}

const TapRegion& regionOf(const RenderElement* e) {
  return static_cast<const TapRegion&>(e->component());
}

void judge(UiRoot* root, const PointerEvent& e) {
  if (e.type != PointerType::down) return;
  // Hit testing may lay the tree out first, which can mount and unmount regions: look them up after.
  HitTestResult hits;
  root->hitTest(hits, e.position);
  auto it = registry().find(root);
  if (it == registry().end()) return;
  std::set<const Element*> onPath;
  for (auto& h : hits.path)
    onPath.insert(h.element);
  std::set<std::string> groupsHit;
  for (RenderElement* m : it->second.members)
    if (onPath.count(m) && regionOf(m).enabled && !regionOf(m).group.empty())
      groupsHit.insert(regionOf(m).group);
  // Callbacks may mount or unmount regions: decide first, then call.
  std::vector<std::function<void(const PointerEvent&)>> calls;
  for (RenderElement* m : it->second.members) {
    const TapRegion& r = regionOf(m);
    if (!r.enabled) continue;
    bool inside = onPath.count(m) || (!r.group.empty() && groupsHit.count(r.group));
    auto& fn = inside ? r.onTapInside : r.onTapOutside;
    if (fn) calls.push_back(fn);
  }
  for (auto& fn : calls)
    fn(e);
}

}  // namespace

void TapRegion::attach(RenderElement& self) const {
  UiRoot* root = &self.root();
  Regions& regions = registry()[root];
  if (std::find(regions.members.begin(), regions.members.end(), &self) == regions.members.end())
    regions.members.push_back(&self);
  if (!regions.route)
    regions.route = root->router().addGlobalRoute([root](const PointerEvent& e) { judge(root, e); });
}

void TapRegion::detach(RenderElement& self) const {
  UiRoot* root = &self.root();
  auto it = registry().find(root);
  if (it == registry().end()) return;
  auto& members = it->second.members;
  members.erase(std::remove(members.begin(), members.end(), &self), members.end());
  if (members.empty()) {
    root->router().removeGlobalRoute(it->second.route);
    registry().erase(it);
  }
}

}  // namespace engine::ui
