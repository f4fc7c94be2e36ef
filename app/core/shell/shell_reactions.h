#pragma once

#include <string>
#include <vector>

#include "app/core/shell/shell_events.h"
#include "app/core/state/notifier.h"
#include "base/stream.h"
#include "engine/ui/scheduler.h"

namespace core {

class AppShellState;

// The shell's reactions to app-wide events: toasts, prompts and navigation while the shell is mounted.
// Made when the shell's state starts and dropped when it goes, which stops every source.
class ShellReactions {
 public:
  explicit ShellReactions(AppShellState& shell);
  ~ShellReactions();
  ShellReactions(const ShellReactions&) = delete;
  ShellReactions& operator=(const ShellReactions&) = delete;

  // True once the start-up sheets are done.
  bool ready() const { return ready_; }

 private:
  bool mounted() const;
  void toast(const std::string& text, bool danger = false);
  base::Task<void> startUpSheets();
  base::Task<void> ringAction(std::string action);
  void someoneJoined(const CircleJoin& join);
  void notes();
  void packGifts();
  void notice(const PackNotice& notice);
  void afterFirstFrame();

  AppShellState& shell_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  bool ready_ = false;
  engine::ui::Timer sheets_, inviteWords_;
  std::vector<Notifier::Listening> listening_;
  std::vector<base::Subscription> subscriptions_;
};

}  // namespace core
