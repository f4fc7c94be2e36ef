#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/component.h"

namespace engine::ui {

class PopScopeState;

// A full page on a navigator's stack; pages below the top stay built (keeping their state) but hidden.
class PageRoute {
 public:
  explicit PageRoute(std::function<Child(BuildContext&)> builder) : builder(std::move(builder)) {}
  std::function<Child(BuildContext&)> builder;
  std::function<void()> onPopped;
  bool isCurrent() const { return current_; }

 private:
  friend class NavigatorState;
  friend class PopScopeState;
  std::vector<PopScopeState*> guards_;
  bool current_ = false;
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
  // Removes the top page, whatever its guards say.
  bool pop();
  // Asks the top page's pop guards first; true when the attempt was handled (popped or refused).
  bool maybePop();
  bool canPop() const { return routes_.size() > 1; }
  size_t depth() const { return routes_.size(); }

 private:
  std::vector<std::shared_ptr<PageRoute>> routes_;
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
