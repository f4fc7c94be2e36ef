#include "engine/ui/navigator.h"

#include <algorithm>

#include "engine/ui/layout.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {
namespace {

class RouteScope : public InheritedComponent {
 public:
  RouteScope(PageRoute* route, Child child) : InheritedComponent(std::move(child)), route(route) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const RouteScope&>(old).route != route;
  }
  PageRoute* route;
};

class PageComponent : public StatelessComponent {
 public:
  explicit PageComponent(std::shared_ptr<PageRoute> route) : route(std::move(route)) {}
  Child build(BuildContext& context) const override { return route->builder(context); }
  std::shared_ptr<PageRoute> route;
};

}  // namespace

std::unique_ptr<StateBase> Navigator::createState() const { return std::make_unique<NavigatorState>(); }

NavigatorState* Navigator::maybeOf(BuildContext& context) { return context.findAncestorState<NavigatorState>(); }

void NavigatorState::initState() {
  push(component().home);
  // The outermost navigator answers the desktop's back action after every other listener.
  if (!context().findAncestorState<NavigatorState>())
    backListener_ = root().addBackListener([this] { return maybePop(); });
}

void NavigatorState::dispose() {
  if (backListener_) root().removeBackListener(backListener_);
}

void NavigatorState::push(std::shared_ptr<PageRoute> route) {
  if (!routes_.empty()) routes_.back()->current_ = false;
  route->id_ = nextId_++;
  route->current_ = true;
  routes_.push_back(std::move(route));
  setState();
}

bool NavigatorState::pop() {
  if (routes_.size() <= 1) return false;
  auto top = routes_.back();
  routes_.pop_back();
  top->current_ = false;
  routes_.back()->current_ = true;
  setState();
  for (auto* g : top->guards_)
    if (g->component().onPopInvoked) g->component().onPopInvoked(true);
  if (top->onPopped) top->onPopped();
  return true;
}

bool NavigatorState::maybePop() {
  if (routes_.empty()) return false;
  auto top = routes_.back();
  auto guards = top->guards_;
  bool refused = std::any_of(guards.begin(), guards.end(), [](PopScopeState* g) { return !g->component().canPop; });
  if (refused) {
    for (auto* g : guards)
      if (g->component().onPopInvoked) g->component().onPopInvoked(false);
    return true;
  }
  return pop();
}

Child NavigatorState::build(BuildContext&) {
  Children pages;
  for (size_t i = 0; i < routes_.size(); ++i) {
    auto& r = routes_[i];
    auto page = std::make_shared<RouteScope>(r.get(), std::make_shared<PageComponent>(r));
    pages.push_back(keyed(Key("route-" + std::to_string(r->id_)), std::make_shared<Offstage>(i + 1 < routes_.size(), page)));
  }
  auto stack = std::make_shared<Stack>(std::move(pages));
  stack->fit = StackFit::expand;
  return stack;
}

std::unique_ptr<StateBase> PopScope::createState() const { return std::make_unique<PopScopeState>(); }

void PopScopeState::initState() {
  if (auto* scope = context().read<RouteScope>()) {
    route_ = scope->route;
    route_->guards_.push_back(this);
  }
}

void PopScopeState::dispose() {
  if (route_) route_->guards_.erase(std::remove(route_->guards_.begin(), route_->guards_.end(), this), route_->guards_.end());
}

}  // namespace engine::ui
