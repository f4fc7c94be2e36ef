#include "app/desktop/ui/desk_window.h"

#include <exception>

namespace desktop {

DeskWindow& DeskWindow::instance() {
  static DeskWindow* window = new DeskWindow;
  return *window;
}

base::Task<void> DeskWindow::call(std::string method, bool flag) {
  if (!send_) co_return;
  try {
    co_await send_(method, flag);
  } catch (const std::exception&) {
    // A host without the window calls leaves the window as it is.
  }
}

base::Task<void> DeskWindow::leaveSplash(bool compact) {
  if (!send_) co_return;
  if (compact) {
    co_await this->compact(true);
    co_return;
  }
  last_ = false;
  co_await call("splash", false);
}

base::Task<void> DeskWindow::compact(bool on) {
  if (!send_ || last_ == on) co_return;
  last_ = on;
  co_await call("compact", on);
}

}  // namespace desktop
