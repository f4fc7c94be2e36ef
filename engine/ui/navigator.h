#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/animation.h"
#include "engine/ui/component.h"

namespace engine::ui {

class PopScopeState;

// A full page on a navigator's stack; pages below the top stay built (keeping their state) but hidden.
// A route with an opening or closing time comes on stage and leaves it along its animation; the page's
// own transition reads that animation (`animation()`), the navigator only keeps the route on stage for as
// long as it runs. Zero times, or a desktop that asks for less motion, mean at once.
class PageRoute {
 public:
  explicit PageRoute(std::function<Child(BuildContext&)> builder) : builder(std::move(builder)) {}
  std::function<Child(BuildContext&)> builder;
  // Heard when the route is popped, before its closing runs.
  std::function<void()> onPopped;
  Micros opening = 0;
  Micros closing = 0;
  bool isCurrent() const { return current_; }
  // Popped, and still on stage while its closing runs; it takes no pointer input meanwhile.
  bool isLeaving() const { return leaving_; }
  // 0 off stage .. 1 fully on: forward while opening, in reverse while closing; null off any navigator.
  const std::shared_ptr<AnimationController>& animation() const { return animation_; }
  // The route whose page holds the context, or null.
  static PageRoute* of(BuildContext& context);

 private:
  friend class NavigatorState;
  friend class PopScopeState;
  std::vector<PopScopeState*> guards_;
  std::vector<std::weak_ptr<PageRoute>> replaces_;
  std::shared_ptr<AnimationController> animation_;
  int statusListener_ = 0;
  bool current_ = false;
  bool leaving_ = false;
  int id_ = 0;
};

class Navigator : public StatefulComponent {
 public:
  explicit Navigator(std::shared_ptr<PageRoute> home) : home(std::move(home)) {}
  std::unique_ptr<StateBase> createState() const override;
  std::shared_ptr<PageRoute> home;
  static class NavigatorState* maybeOf(BuildContext& context);
};

class NavigatorState : public State<Navigator> {
 public:
  void initState() override;
  void dispose() override;
  Child build(BuildContext& context) override;
  void push(std::shared_ptr<PageRoute> route);
  // Pushes the route and takes every route above the first `keep` off the stack (each hears onPopped);
  // they stay on stage, unmoved, beneath the new page until it stands fully on stage.
  void pushReplacing(std::shared_ptr<PageRoute> route, size_t keep);
  // Removes the top page, whatever its guards say; it leaves along its closing.
  bool pop();
  // Asks the top page's pop guards first; true when the attempt was handled (popped or refused).
  bool maybePop();
  // Leaving routes no longer count: they are gone from the stack, only not yet from the stage.
  bool canPop() const { return depth() > 1; }
  size_t depth() const;
  // A page standing on the stack over another one: the page whose back action has somewhere to go. A page
  // beneath a sliding one can pop too, but only the one above it.
  bool hasBelow(const PageRoute& route) const;
  // Routes on stage, leaving ones included.
  size_t onStage() const { return routes_.size(); }

 private:
  PageRoute* top() const;
  void settle(PageRoute* route, AnimationStatus status);
  void remove(PageRoute* route);
  void dropReplaced(PageRoute* route);
  std::vector<std::shared_ptr<PageRoute>> routes_;
  // Animations of removed routes, freed at the next build rather than inside their own tick.
  std::vector<std::shared_ptr<AnimationController>> retired_;
  int nextId_ = 1;
  int backListener_ = 0;
};

// Guards the page it is on: while canPop is false a pop attempt is refused, and onPopInvoked hears
// every attempt with whether it popped.
class PopScope : public StatefulComponent {
 public:
  PopScope(bool canPop, std::function<void(bool didPop)> onPopInvoked, Child child)
      : canPop(canPop), onPopInvoked(std::move(onPopInvoked)), child(std::move(child)) {}
  std::unique_ptr<StateBase> createState() const override;
  bool canPop;
  std::function<void(bool)> onPopInvoked;
  Child child;
};

class PopScopeState : public State<PopScope> {
 public:
  void initState() override;
  void dispose() override;
  Child build(BuildContext&) override { return component().child; }

 private:
  PageRoute* route_ = nullptr;
};

}  // namespace engine::ui
