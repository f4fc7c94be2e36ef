#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/task.h"

namespace desktop {

// Asks the desktop host to leave the splash mode and to switch between a compact window and the normal
// one. Without a host (tests, or a host that lacks the window calls) nothing is asked.
class DeskWindow {
 public:
  // Sends one window call ("splash" or "compact") with its flag; failures are the host's to absorb.
  using Send = std::function<base::Task<void>(std::string method, bool flag)>;

  explicit DeskWindow(Send send = {}) : send_(std::move(send)) {}

  // The window of the process; sends nothing until the entry gives it a host.
  static DeskWindow& instance();
  void use(Send send) { send_ = std::move(send); }

  base::Task<void> leaveSplash(bool compact);
  base::Task<void> compact(bool on);

  std::optional<bool> lastSent() const { return last_; }

 private:
  base::Task<void> call(std::string method, bool flag);

  Send send_;
  std::optional<bool> last_;  // false is the normal window
};

}  // namespace desktop
