#include "app/core/state/app_seen.h"

#include <optional>

#include "engine/ui/ui_root.h"

namespace core {
namespace {

using engine::ui::AppLifecycle;

engine::ui::UiRoot* boundRoot = nullptr;
std::optional<int> listener;

bool onScreen(AppLifecycle state) {
  return state == AppLifecycle::resumed || state == AppLifecycle::inactive;
}

void take(AppLifecycle state) {
  AppSeen::now().set(onScreen(state));
  AppSeen::front().set(state == AppLifecycle::resumed);
}

}  // namespace

Observed<bool>& AppSeen::now() {
  static Observed<bool>* value = new Observed<bool>(true);
  return *value;
}

Observed<bool>& AppSeen::front() {
  static Observed<bool>* value = new Observed<bool>(true);
  return *value;
}

void AppSeen::follow() {
  if (listener || !boundRoot) return;
  take(boundRoot->lifecycle());
  listener = boundRoot->addLifecycleListener(take);
}

bool AppSeen::inFront() {
  if (!boundRoot) return front().value();
  return boundRoot->lifecycle() == AppLifecycle::resumed;
}

void AppSeen::bind(engine::ui::UiRoot* root) {
  if (root == boundRoot) return;
  unbind();
  boundRoot = root;
}

void AppSeen::unbind() {
  if (boundRoot && listener) boundRoot->removeLifecycleListener(*listener);
  listener.reset();
  boundRoot = nullptr;
  now().set(true);
  front().set(true);
}

}  // namespace core
