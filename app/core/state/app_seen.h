#pragma once

#include "app/core/state/notifier.h"
#include "engine/ui/media.h"

namespace engine::ui {
class UiRoot;
}

namespace core {

// Whether the app is on screen and whether it is in front, as two observable values, so that pollers,
// chats, calls and usage counting need not each follow the window's lifecycle.
class AppSeen {
 public:
  AppSeen() = delete;

  // On screen: resumed or inactive.
  static Observed<bool>& now();
  // In front with focus: resumed.
  static Observed<bool>& front();

  // Starts following the lifecycle once per process; without a window yet it does nothing, and a later
  // call tries again.
  static void follow();
  // The window's state read directly (true while unknown); without a window, the value of front().
  static bool inFront();

  // The window whose lifecycle the app follows; the module entry binds it once the window exists.
  static void bind(engine::ui::UiRoot* root);
  // The window is going away: stop listening; both values read true again, as before anything was known.
  static void unbind();
};

}  // namespace core
