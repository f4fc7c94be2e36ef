#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/ui/events.h"

namespace engine::ui {

class ArenaMember {
 public:
  virtual ~ArenaMember() = default;
  virtual void acceptGesture(int pointer) = 0;
  virtual void rejectGesture(int pointer) = 0;
};

// Recognisers that saw the same pointer go down compete here; one wins, the rest are told they lost.
// A sole remaining member wins; when the pointer goes up undecided, the first (deepest) member wins.
class GestureArena {
 public:
  void add(int pointer, ArenaMember* m);
  void close(int pointer);
  void sweep(int pointer);
  // A held arena is not swept on pointer up until released (double tap waits for a second tap).
  void hold(int pointer);
  void release(int pointer);
  void resolve(int pointer, ArenaMember* m, bool accept);
  void forget(ArenaMember* m);

 private:
  struct Arena {
    std::vector<ArenaMember*> members;
    bool open = true, held = false, pendingSweep = false;
    ArenaMember* eager = nullptr;
  };
  void tryResolve(int pointer);
  void resolveInFavorOf(int pointer, ArenaMember* m);
  std::map<int, Arena> arenas_;
};

// Sends a pointer's later events to the recognisers that track it, and every event to global routes.
class PointerRouter {
 public:
  using Handler = std::function<void(const PointerEvent&)>;
  int addRoute(int pointer, Handler h);
  void removeRoute(int pointer, int id);
  int addGlobalRoute(Handler h);
  void removeGlobalRoute(int id);
  void route(const PointerEvent& e);

 private:
  std::map<int, std::map<int, Handler>> routes_;
  std::map<int, Handler> global_;
  int next_ = 1;
};

}  // namespace engine::ui
