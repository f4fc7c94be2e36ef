#pragma once

#include <functional>
#include <string>

#include "base/task.h"
#include "engine/ui/component.h"

namespace core {

// The window strip of this desktop: the app draws none of its own, so nothing drags the window.
struct MacChrome {
  static constexpr bool enabled = false;
  static constexpr bool stripEnabled = false;
  static bool draggable() { return false; }
};

// An area that would drag the window while the app drew its own strip; here it only shows its child.
class WindowDragArea : public engine::ui::StatelessComponent {
 public:
  explicit WindowDragArea(engine::ui::Child child) : child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext&) const override { return child; }
  engine::ui::Child child;
};

// A video or a shared screen taking the whole window: the caller's overlay is shown or hidden, and the
// video player is asked to go to or leave native full screen ("Utils.EnterNativeFullscreen" and
// "Utils.ExitNativeFullscreen"). The player's answer only matters for the log: the overlay follows `on`
// whatever it says, and without a player the call fails like any other.
class WholeWindow {
 public:
  // The player's channel call; unset while the app has no video player.
  using PlayerCall = std::function<base::Task<void>(std::string method)>;
  static PlayerCall& player();

  static base::Task<void> set(bool on, std::function<void(bool shown)> portal);
  // For a view that goes while it still has the window: leaves full screen without waiting.
  static void gone();
};

}  // namespace core
