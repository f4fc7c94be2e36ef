#include "engine/ui/gesture_arena.h"

#include <algorithm>

namespace engine::ui {

void GestureArena::add(int pointer, ArenaMember* m) {
  auto& a = arenas_[pointer];
  if (std::find(a.members.begin(), a.members.end(), m) == a.members.end()) a.members.push_back(m);
}

void GestureArena::close(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.open = false;
  tryResolve(pointer);
}

void GestureArena::tryResolve(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  if (a.members.empty()) {
    arenas_.erase(it);
  } else if (a.members.size() == 1) {
    ArenaMember* m = a.members.front();
    arenas_.erase(it);
    m->acceptGesture(pointer);
  } else if (a.eager) {
    resolveInFavorOf(pointer, a.eager);
  }
}

void GestureArena::sweep(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  if (a.held) {
    a.pendingSweep = true;
    return;
  }
  std::vector<ArenaMember*> members = a.members;
  arenas_.erase(it);
  if (members.empty()) return;
  members.front()->acceptGesture(pointer);
  for (size_t i = 1; i < members.size(); ++i) members[i]->rejectGesture(pointer);
}

void GestureArena::hold(int pointer) {
  auto it = arenas_.find(pointer);
  if (it != arenas_.end()) it->second.held = true;
}

void GestureArena::release(int pointer) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  it->second.held = false;
  if (it->second.pendingSweep) sweep(pointer);
}

void GestureArena::resolve(int pointer, ArenaMember* m, bool accept) {
  auto it = arenas_.find(pointer);
  if (it == arenas_.end()) return;
  Arena& a = it->second;
  auto pos = std::find(a.members.begin(), a.members.end(), m);
  if (pos == a.members.end()) return;
  if (!accept) {
    a.members.erase(pos);
    m->rejectGesture(pointer);
    if (!a.open) tryResolve(pointer);
  } else if (a.open) {
    if (!a.eager) a.eager = m;
  } else {
    resolveInFavorOf(pointer, m);
  }
}

void GestureArena::resolveInFavorOf(int pointer, ArenaMember* m) {
  auto it = arenas_.find(pointer);
  std::vector<ArenaMember*> members = it->second.members;
  arenas_.erase(it);
  for (ArenaMember* o : members)
    if (o != m) o->rejectGesture(pointer);
  m->acceptGesture(pointer);
}

void GestureArena::forget(ArenaMember* m) {
  for (auto& [p, a] : arenas_) {
    a.members.erase(std::remove(a.members.begin(), a.members.end(), m), a.members.end());
    if (a.eager == m) a.eager = nullptr;
  }
}

int PointerRouter::addRoute(int pointer, Handler h) {
  routes_[pointer][next_] = std::move(h);
  return next_++;
}

void PointerRouter::removeRoute(int pointer, int id) {
  auto it = routes_.find(pointer);
  if (it == routes_.end()) return;
  it->second.erase(id);
  if (it->second.empty()) routes_.erase(it);
}

int PointerRouter::addGlobalRoute(Handler h) {
  global_[next_] = std::move(h);
  return next_++;
}

void PointerRouter::removeGlobalRoute(int id) { global_.erase(id); }

void PointerRouter::route(const PointerEvent& e) {
  auto it = routes_.find(e.pointer);
  if (it != routes_.end()) {
    auto copy = it->second;
    for (auto& [id, h] : copy) {
      // A handler may remove others on the way.
      auto now = routes_.find(e.pointer);
      if (now != routes_.end() && now->second.count(id)) h(e);
    }
  }
  auto g = global_;
  for (auto& [id, h] : g)
    if (global_.count(id)) h(e);
}

}  // namespace engine::ui
