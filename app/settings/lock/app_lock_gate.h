#pragma once

#include <functional>
#include <memory>

#include "app/settings/lock/lock_calls.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace settings {

class AppLock;

// What the lock screen reaches outside the lock. Services not built yet stay empty: without a sign-out
// the forgot page explains the folder way back in; without calls there is no call strip.
struct LockScreenServices {
  bool standalone = false;
  // Signs out and wipes this device's account; true when the app restarts by itself.
  std::function<base::Task<bool>()> signOutWiping;
  std::shared_ptr<LockCalls> calls;
};

// Sits around everything the app shows: turns the window's lifecycle into the lock's time away, and while
// the lock is locked covers the window with the lock screen and shuts the app below off from pointer,
// keyboard and assistive input.
class AppLockGate : public engine::ui::StatefulComponent {
 public:
  AppLockGate(engine::ui::Child child, bool desktop, LockScreenServices services = {})
      : child(std::move(child)), desktop(desktop), services(std::move(services)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  engine::ui::Child child;
  bool desktop;
  LockScreenServices services;
};

// The screen over a locked window: the PIN page with the wait after wrong tries, the forgot page, and the
// call strip.
class AppLockScreen : public engine::ui::StatefulComponent {
 public:
  AppLockScreen(std::shared_ptr<AppLock> lock, bool desktop, LockScreenServices services)
      : lock(std::move(lock)), desktop(desktop), services(std::move(services)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AppLock> lock;
  bool desktop;
  LockScreenServices services;
};

}  // namespace settings
