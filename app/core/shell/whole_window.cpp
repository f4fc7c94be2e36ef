#include "app/core/shell/whole_window.h"

#include "base/failure.h"
#include "base/log.h"

namespace core {
namespace {

base::Task<void> askPlayer(std::string method) {
  try {
    WholeWindow::PlayerCall call = WholeWindow::player();
    if (!call) throw zelko::Failure("No video player");
    co_await call(method);
  } catch (const std::exception& failure) {
    base::log::warning("whole-window", method + ": " + failure.what());
  }
}

}  // namespace

WholeWindow::PlayerCall& WholeWindow::player() {
  static PlayerCall call;
  return call;
}

base::Task<void> WholeWindow::set(bool on, std::function<void(bool shown)> portal) {
  if (portal) portal(on);
  std::string method = on ? "Utils.EnterNativeFullscreen" : "Utils.ExitNativeFullscreen";
  co_await askPlayer(method);
}

void WholeWindow::gone() {
  askPlayer("Utils.ExitNativeFullscreen");
}

}  // namespace core
