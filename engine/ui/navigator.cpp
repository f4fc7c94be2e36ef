#include "engine/ui/navigator.h"

#include <algorithm>

#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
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

PageRoute* PageRoute::of(BuildContext& context) {
  const auto* scope = context.read<RouteScope>();
  return scope ? scope->route : nullptr;
}

std::unique_ptr<StateBase> Navigator::createState() const {
  return std::make_unique<NavigatorState>();
}

NavigatorState* Navigator::maybeOf(BuildContext& context) {
  return context.findAncestorState<NavigatorState>();
}

void NavigatorState::initState() {
  push(component().home);
  // The outermost navigator answers the desktop's back action after every other listener.
  if (!context().findAncestorState<NavigatorState>())
    backListener_ = root().addBackListener([this] { return maybePop(); });
}

void NavigatorState::dispose() {
  if (backListener_) root().removeBackListener(backListener_);
  for (auto& r : routes_) {
    r->animation_->removeStatusListener(r->statusListener_);
    r->animation_->stop();
    r->animation_.reset();
    r->current_ = r->leaving_ = false;
  }
  routes_.clear();
  retired_.clear();
}

PageRoute* NavigatorState::top() const {
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
    if (!(*it)->leaving_) return it->get();
  return nullptr;
}

size_t NavigatorState::depth() const {
  return static_cast<size_t>(
      std::count_if(routes_.begin(), routes_.end(), [](const auto& r) { return !r->leaving_; }));
}

bool NavigatorState::hasBelow(const PageRoute& route) const {
  if (route.leaving_) return false;
  for (const auto& r : routes_) {
    if (r.get() == &route) return false;
    if (!r->leaving_) return true;
  }
  return false;
}

void NavigatorState::push(std::shared_ptr<PageRoute> route) {
  // A route pushed again while it is still leaving comes back from where its closing had taken it.
  if (std::find(routes_.begin(), routes_.end(), route) != routes_.end()) remove(route.get());
  if (PageRoute* below = top()) below->current_ = false;
  route->id_ = nextId_++;
  route->current_ = true;
  route->leaving_ = false;
  // The first page is simply there, like every page when the desktop asks for less motion.
  const bool moving = !routes_.empty() && route->opening > 0 && !root().media().reduceMotion;
  route->animation_ =
      std::make_shared<AnimationController>(root().scheduler(), route->opening, 0, 1, moving ? 0 : 1);
  PageRoute* raw = route.get();
  route->statusListener_ =
      route->animation_->addStatusListener([this, raw](AnimationStatus s) { settle(raw, s); });
  routes_.push_back(std::move(route));
  if (moving) raw->animation_->forward();
  setState();
}

void NavigatorState::pushReplacing(std::shared_ptr<PageRoute> route, size_t keep) {
  std::vector<std::shared_ptr<PageRoute>> dropped;
  size_t kept = 0;
  for (auto& r : routes_)
    if (!r->leaving_ && kept++ >= keep) dropped.push_back(r);
  for (auto& r : dropped) {
    r->leaving_ = true;
    r->current_ = false;
    r->animation_->stop();
    route->replaces_.push_back(r);
  }
  PageRoute* raw = route.get();
  push(std::move(route));
  if (raw->animation_->value() >= 1) dropReplaced(raw);
  for (auto& r : dropped)
    if (r->onPopped) r->onPopped();
}

void NavigatorState::dropReplaced(PageRoute* route) {
  auto replaced = std::move(route->replaces_);
  route->replaces_.clear();
  for (auto& weak : replaced)
    if (auto r = weak.lock()) remove(r.get());
}

void NavigatorState::settle(PageRoute* route, AnimationStatus status) {
  if (status == AnimationStatus::dismissed && route->leaving_) return remove(route);
  // A page fully on stage hides the ones below it, and the ones it replaced are gone for good.
  if (status == AnimationStatus::completed) {
    dropReplaced(route);
    if (mounted()) setState();
  }
}

void NavigatorState::remove(PageRoute* route) {
  auto it = std::find_if(routes_.begin(), routes_.end(), [route](const auto& r) { return r.get() == route; });
  if (it == routes_.end()) return;
  std::shared_ptr<PageRoute> gone = *it;
  routes_.erase(it);
  dropReplaced(gone.get());
  gone->animation_->removeStatusListener(gone->statusListener_);
  gone->animation_->stop();
  retired_.push_back(std::move(gone->animation_));
  gone->leaving_ = gone->current_ = false;
  if (mounted()) setState();
}

bool NavigatorState::pop() {
  if (depth() <= 1) return false;
  PageRoute* leaving = top();
  std::shared_ptr<PageRoute> kept =
      *std::find_if(routes_.begin(), routes_.end(), [leaving](const auto& r) { return r.get() == leaving; });
  leaving->current_ = false;
  leaving->leaving_ = true;
  top()->current_ = true;
  // What it was replacing must not show again once it has left.
  dropReplaced(leaving);
  auto& animation = *leaving->animation_;
  if (leaving->closing > 0 && animation.value() > 0 && !root().media().reduceMotion) {
    animation.duration = leaving->closing;
    animation.reverse();
  } else {
    remove(leaving);
  }
  setState();
  for (auto* g : std::vector<PopScopeState*>(leaving->guards_))
    if (g->component().onPopInvoked) g->component().onPopInvoked(true);
  if (kept->onPopped) kept->onPopped();
  return true;
}

bool NavigatorState::maybePop() {
  PageRoute* route = top();
  if (!route) return false;
  auto guards = route->guards_;
  bool refused =
      std::any_of(guards.begin(), guards.end(), [](PopScopeState* g) { return !g->component().canPop; });
  if (refused) {
    for (auto* g : guards)
      if (g->component().onPopInvoked) g->component().onPopInvoked(false);
    return true;
  }
  return pop();
}

Child NavigatorState::build(BuildContext&) {
  retired_.clear();
  Children pages;
  for (size_t i = 0; i < routes_.size(); ++i) {
    auto& r = routes_[i];
    // Hidden once a page above it stands fully on stage; seen beneath one that is arriving or leaving.
    const bool covered =
        std::any_of(routes_.begin() + static_cast<std::ptrdiff_t>(i) + 1, routes_.end(),
                    [](const auto& above) { return !above->leaving_ && above->animation_->value() >= 1; });
    // Only the current page takes pointers and is read out: not one that is leaving, nor one being covered.
    Child page = std::make_shared<RouteScope>(r.get(), std::make_shared<PageComponent>(r));
    page =
        std::make_shared<ExcludeSemantics>(std::make_shared<IgnorePointer>(!r->current_, page), !r->current_);
    pages.push_back(keyed(Key("route-" + std::to_string(r->id_)), std::make_shared<Offstage>(covered, page)));
  }
  auto stack = std::make_shared<Stack>(std::move(pages));
  stack->fit = StackFit::expand;
  return stack;
}

std::unique_ptr<StateBase> PopScope::createState() const {
  return std::make_unique<PopScopeState>();
}

void PopScopeState::initState() {
  if (auto* scope = context().read<RouteScope>()) {
    route_ = scope->route;
    route_->guards_.push_back(this);
  }
}

void PopScopeState::dispose() {
  if (route_)
    route_->guards_.erase(std::remove(route_->guards_.begin(), route_->guards_.end(), this),
                          route_->guards_.end());
}

}  // namespace engine::ui
